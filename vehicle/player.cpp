#include "vehicle/player.h"

#include "engine/core/ref.h"
#include "vehicle/drivers.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

namespace {
engine::Ref<VehicleController> g_player;
}

VehicleController* playerVehicle() { return g_player.get(); }

void setPlayerVehicle(VehicleController* v) {
    if (g_player.get() == v) return;
    g_player = v;
    detail::resetDrivers();
}

bool drive(float throttle, float brake, float steer) {
    VehicleController* v = g_player.get();
    if (!v) return false;
    v->control = VehicleControl{throttle, brake, steer, false};
    return true;
}

}  // namespace vehicle
