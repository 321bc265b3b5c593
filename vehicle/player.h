#pragma once
// The active player vehicle: the one the drivers (keyboard, game controller, on-screen controls,
// the automation `drive` command) write to and the chase camera follows. A weak reference: it reads
// null once that truck is destroyed.
namespace vehicle {

class VehicleController;

[[nodiscard]] VehicleController* playerVehicle();
void setPlayerVehicle(VehicleController* v);

/// Writes the player vehicle's control value (throttle -1..1, brake 0..1, steer -1..1, handbrake
/// off) as a driver would; it holds until another driver writes. False when there is no player vehicle.
bool drive(float throttle, float brake, float steer);

}  // namespace vehicle
