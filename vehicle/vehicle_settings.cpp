/*
 * Keeps the controller choice, handbrake key and on-screen scheme in the shared package state.
 * Choosing a controller stores it and then refreshes every VehicleControls in the world. Without
 * package state the controller and key setters do nothing, and their getters return Keyboard and
 * Space.
 */
#include "vehicle/vehicle_settings.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "vehicle/controls.h"
#include "vehicle/package_state.h"

namespace vehicle {

const char* mobileControlName(MobileControl m) {
    switch (m) {
        case MobileControl::TouchScreen: return "TouchScreen";
        case MobileControl::Tilt: return "Tilt";
        case MobileControl::SteeringWheel: return "SteeringWheel";
        case MobileControl::Joystick: return "Joystick";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

const char* controllerTypeName(ControllerType t) {
    switch (t) {
        case ControllerType::Keyboard: return "Keyboard";
        case ControllerType::Mobile: return "Mobile";
        case ControllerType::GameController: return "GameController";
        case ControllerType::Custom: return "Custom";
    }
    return "Unknown";
}

VehicleSettings& settings() { return detail::package().settings; }

void setController(int index) {
    // Checked before the cast, since the enum would accept any integer. The bounds repeat the
    // enumerator values and must grow with them.
    if (index < 0 || index > 3) {
        engine::logError("vehicle: no controller type " + std::to_string(index) + " (0 keyboard .. 3 custom)");
        return;
    }
    setController(static_cast<ControllerType>(index));
}

void setController(ControllerType t) {
    detail::PackageState* s = detail::packageState();
    if (!s) return;  // no engine: nothing to steer
    // Stored before the refresh, so a control that asks for the controller during it gets the new
    // one.
    s->controller = t;
    for (VehicleControls* c : engine::world().findComponents<VehicleControls>()) c->refresh();
}

ControllerType controller() {
    const detail::PackageState* s = detail::packageState();
    return s ? s->controller : ControllerType::Keyboard;
}

void setHandbrakeKey(engine::Key key) {
    if (detail::PackageState* s = detail::packageState()) s->handbrakeKey = key;
}

engine::Key handbrakeKey() {
    const detail::PackageState* s = detail::packageState();
    return s ? s->handbrakeKey : engine::Key::Space;
}

}  // namespace vehicle
