/*
 * Keeps the player vehicle in the current engine's package state, so without an engine there is no
 * player and setting one does nothing.
 */
#include "vehicle/player.h"

#include "engine/core/ref.h"
#include "vehicle/drivers.h"
#include "vehicle/package_state.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {


VehicleController* playerVehicle() {
    const detail::PackageState* s = detail::packageState();
    return s ? s->player.get() : nullptr;
}

void setPlayerVehicle(VehicleController* v) {
    detail::PackageState* s = detail::packageState();
    // Setting the same vehicle again returns early, so its easing is not interrupted.
    if (!s || s->player.get() == v) return;
    s->player = v;
    detail::resetDrivers();
}

bool drive(float throttle, float brake, float steer) {
    VehicleController* v = playerVehicle();
    if (!v) return false;
    v->control = VehicleControl{throttle, brake, steer, false};
    return true;
}

}  // namespace vehicle
