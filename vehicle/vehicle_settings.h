#pragma once
// The vehicle package's settings object (which on-screen scheme the mobile controller uses) and the
// scene-level controller choice. Process-wide; neither is stored in the settings store.
#include "engine/core/input.h"

namespace vehicle {

enum class MobileControl : int { TouchScreen = 0, Tilt = 1, SteeringWheel = 2, Joystick = 3 };
/// "TouchScreen", "Tilt", "SteeringWheel", "Joystick": the scheme's name for log lines.
[[nodiscard]] const char* mobileControlName(MobileControl m);

struct VehicleSettings {
    /// The on-screen control scheme shown while the controller is Mobile. Read each frame.
    MobileControl mobileController = MobileControl::TouchScreen;
};

/// The settings object.
[[nodiscard]] VehicleSettings& settings();

enum class ControllerType : int { Keyboard = 0, Mobile = 1, GameController = 2, Custom = 3 };
[[nodiscard]] const char* controllerTypeName(ControllerType t);

/// Chooses how the scene's player drives: Mobile shows the on-screen controls of the current scheme,
/// the others hide them. Keyboard and game controller drive in every case. An index outside 0..3
/// is an error line and changes nothing.
void setController(int index);
void setController(ControllerType t);
[[nodiscard]] ControllerType controller();

/// The keyboard's handbrake key: space, unless a scene that gives space another meaning takes
/// another key for it (and gives space back when it goes).
void setHandbrakeKey(engine::Key key);
[[nodiscard]] engine::Key handbrakeKey();

}  // namespace vehicle
