#pragma once
// Internal: what the vehicle package keeps for one engine's run, held by that engine
// (Engine::state), so a new engine starts with no player, the default settings and the keyboard.
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "vehicle/vehicle_control.h"
#include "vehicle/vehicle_settings.h"

namespace vehicle {
class VehicleController;
}

namespace vehicle::detail {

struct PackageState {
    engine::Ref<VehicleController> player;
    VehicleSettings settings;
    ControllerType controller = ControllerType::Keyboard;
    /// What each driver device wrote last: a device writes the control value only when it changes.
    VehicleControl lastKeys, lastPad;
};

/// The current engine's; null when no engine runs.
[[nodiscard]] inline PackageState* packageState() {
    engine::Engine* e = engine::Engine::tryCurrent();
    return e ? &e->state<PackageState>() : nullptr;
}
/// The current engine's; the program must have an engine.
[[nodiscard]] inline PackageState& package() { return engine::engine().state<PackageState>(); }

}  // namespace vehicle::detail
