#include "vehicle/vehicle_settings.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "vehicle/controls.h"

namespace vehicle {

namespace {
VehicleSettings g_settings;
ControllerType g_controller = ControllerType::Keyboard;
}  // namespace

const char* mobileControlName(MobileControl m) {
    switch (m) {
        case MobileControl::TouchScreen: return "TouchScreen";
        case MobileControl::Tilt: return "Tilt";
        case MobileControl::SteeringWheel: return "SteeringWheel";
        case MobileControl::Joystick: return "Joystick";
    }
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

VehicleSettings& settings() { return g_settings; }

void setController(int index) {
    if (index < 0 || index > 3) {
        engine::logError("vehicle: no controller type " + std::to_string(index) + " (0 keyboard .. 3 custom)");
        return;
    }
    setController(static_cast<ControllerType>(index));
}

void setController(ControllerType t) {
    g_controller = t;
    if (engine::Engine* e = engine::Engine::tryCurrent())
        for (VehicleControls* c : e->world().findComponents<VehicleControls>()) c->refresh();
}

ControllerType controller() { return g_controller; }

}  // namespace vehicle
