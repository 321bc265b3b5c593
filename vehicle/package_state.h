#pragma once
// Internal: what the vehicle package keeps for one engine's run, held by that engine
// (Engine::state), so a new engine starts with no player, the default settings and the keyboard.
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/ref.h"
#include "vehicle/vehicle_control.h"
#include "vehicle/vehicle_settings.h"

namespace vehicle {
class VehicleController;
}

namespace vehicle::detail {

/// Which device drives the player vehicle: the one that changed last, until another driver writes.
enum class Device : unsigned char { None, Keys, Pad };

struct PackageState {
    engine::Ref<VehicleController> player;
    VehicleSettings settings;
    ControllerType controller = ControllerType::Keyboard;
    /// What each driver device held at the last poll, the device driving, the eased value it drives
    /// with and what it wrote last (to see when another driver has written since).
    VehicleControl lastKeys, lastPad, eased, written;
    Device driving = Device::None;
    /// The keyboard's handbrake.
    engine::Key handbrakeKey = engine::Key::Space;
};

/// The current engine's; null when no engine runs.
[[nodiscard]] inline PackageState* packageState() {
    engine::Engine* e = engine::Engine::tryCurrent();
    return e ? &e->state<PackageState>() : nullptr;
}
/// The current engine's; the program must have an engine.
[[nodiscard]] inline PackageState& package() { return engine::engine().state<PackageState>(); }

}  // namespace vehicle::detail
