#pragma once
// The vehicle package, in one include: trucks on a raycast vehicle, spawning them, the player
// vehicle and its drivers, the chase camera and its showroom mode, the on-screen controls and the
// package's settings. Game code uses only these engine-typed headers.
#include "vehicle/controls.h"
#include "vehicle/player.h"
#include "vehicle/spawn.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_control.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_settings.h"
#include "vehicle/vehicle_wheel.h"

namespace engine {
class ComponentRegistry;
}

namespace vehicle {
/// Registers the package's components (VehicleController, VehicleWheel, VehicleCamera,
/// CarSelectionCamera, VehicleSpawner, VehicleControls, ControlButton, SteeringWheel, Joystick, TiltSteering) and
/// the VehicleControl struct with their scene-file fields.
void registerComponents(engine::ComponentRegistry& registry);
}  // namespace vehicle
