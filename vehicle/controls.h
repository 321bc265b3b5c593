#pragma once
// The on-screen driving controls, placed by level scenes from the template "vehicle/controls": a
// canvas "VehicleControls" with the pause button "pauseBtn" and one group of controls per mobile
// scheme: "TouchControls", "TiltControls", "WheelControls", "JoystickControls". While the scene's
// controller is Mobile the group of the current scheme is shown, and what its controls hold is
// written to the player vehicle's control value whenever that changes. The UI system presses the
// buttons; these components read the presses once a frame.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "vehicle/vehicle_control.h"
#include "vehicle/vehicle_settings.h"

namespace engine::ui {
class Button;
}

namespace vehicle {

enum class DriveAction : int { Throttle = 0, Brake = 1, SteerLeft = 2, SteerRight = 3, Handbrake = 4 };

/// A pedal or steering button: holds its action while the Button on its object is pressed.
class ControlButton : public engine::Component {
public:
    DriveAction action = DriveAction::Throttle;
    [[nodiscard]] bool held() const;
};

/// An on-screen wheel: pressed and dragged sideways it steers, full lock at `fullLockPixels`;
/// let go, it springs back to straight ahead.
class SteeringWheel : public engine::Component {
public:
    float fullLockPixels = 160.f;
    /// How far the wheel picture turns at full lock, degrees.
    float turnDegrees = 180.f;
    /// -1..1 from the pointer drag; 0 while not pressed.
    [[nodiscard]] float steer() const;
};

/// An on-screen stick: the drag from where it was pressed, `radiusPixels` for full deflection.
class Joystick : public engine::Component {
public:
    float radiusPixels = 90.f;
    /// x right, y up, each -1..1; zero while not pressed.
    [[nodiscard]] glm::vec2 stick() const;
};

/// Steering by tilting the device: `tilt` (-1 left .. 1 right) is written by the tilt sensor
/// backend of a device that has one.
class TiltSteering : public engine::Component {
public:
    float tilt = 0.f;
};

class VehicleControls : public engine::Component {
public:
    static constexpr const char* kGroupNames[4] = {"TouchControls", "TiltControls", "WheelControls",
                                                   "JoystickControls"};

    void onCreate() override;
    void onFrame() override;

    /// Shows the group of the current scheme if the controller is Mobile, hides the others.
    void refresh();
    /// The group of one scheme, or null if the canvas has none.
    [[nodiscard]] engine::SceneObject* group(MobileControl scheme) const;
    /// What the shown controls hold right now (all zero when none is shown).
    [[nodiscard]] VehicleControl held() const;

private:
    /// Each group's controls in tree order, found once (the walk takes a checked cast per
    /// component, which every frame added up to a tenth of a headless level frame).
    struct Parts {
        std::vector<engine::Ref<ControlButton>> buttons;
        std::vector<engine::Ref<SteeringWheel>> wheels;
        std::vector<engine::Ref<TiltSteering>> tilts;
        std::vector<engine::Ref<Joystick>> sticks;
    };
    void collectParts();

    engine::Ref<engine::SceneObject> groups_[4];
    Parts parts_[4];
    int shownScheme_ = -1;
    bool shownMobile_ = false;
    VehicleControl last_;
};

}  // namespace vehicle
