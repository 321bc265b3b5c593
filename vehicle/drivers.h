#pragma once
// Internal: the keyboard and the game controller as drivers of the player vehicle.
#include "vehicle/vehicle_control.h"

namespace engine {
class Input;
}

namespace vehicle::detail {

/// Writes the keyboard's state (arrows or WASD, space for the handbrake) or the game controller's
/// (triggers, left stick, A for the handbrake) into `control`, but only when that device changed
/// since the last poll: a value written by another driver stays until a key or a stick moves.
void pollDrivers(const engine::Input& in, VehicleControl& control);

/// Forgets what the devices held (a new player vehicle starts from its own value).
void resetDrivers();

}  // namespace vehicle::detail
