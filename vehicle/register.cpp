/*
 * Tells the component registry which vehicle types exist and which of their members are exposed
 * under which names. registerComponents is the single entry point: it adds the shared value types
 * first, then the components, using the describe functions above it for the longer field lists and
 * inline lambdas for the short ones. Each name is a string tied to a member pointer, so renaming a
 * C++ member does not rename the field. A new member stays unknown to the registry until it gets a
 * line here.
 */
#include "engine/content/registry.h"
#include "vehicle/vehicle.h"

namespace vehicle {

namespace {
// Covers the tuning values as well as the running state: `controllable` and `engineRunning` can be
// described here, but finish in the spawn code overwrites both on a spawned truck. `control` is
// itself a struct, whose fields are described in registerComponents.
void describeController(engine::FieldList<VehicleController>& f) {
    f.field("engineForce", &VehicleController::engineForce)
        .field("reverseForce", &VehicleController::reverseForce)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .field("brakeForce", &VehicleController::brakeForce)
        .field("handbrakeForce", &VehicleController::handbrakeForce)
        .field("rollingResistance", &VehicleController::rollingResistance)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("steerSpeed", &VehicleController::steerSpeed)
        .field("controllable", &VehicleController::controllable)
        .field("engineRunning", &VehicleController::engineRunning)
        .field("control", &VehicleController::control);
}
// The radius goes through `positive` where the other members use `field`; keep that distinction
// when adding members, since a wheel needs a radius above zero.
void describeWheel(engine::FieldList<VehicleWheel>& f) {
    f.positive("radius", &VehicleWheel::radius)
        .field("suspensionRestLength", &VehicleWheel::suspensionRestLength)
        .field("suspensionStiffness", &VehicleWheel::suspensionStiffness)
        .field("dampingCompression", &VehicleWheel::dampingCompression)
        .field("dampingRelaxation", &VehicleWheel::dampingRelaxation)
        .field("frictionSlip", &VehicleWheel::frictionSlip)
        .field("rollInfluence", &VehicleWheel::rollInfluence)
        .field("maxSuspensionForce", &VehicleWheel::maxSuspensionForce)
        .field("steer", &VehicleWheel::steer)
        .field("drive", &VehicleWheel::drive)
        .field("handbrake", &VehicleWheel::handbrake);
}
void describeCamera(engine::FieldList<VehicleCamera>& f) {
    f.field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("lookHeight", &VehicleCamera::lookHeight)
        .field("followSharpness", &VehicleCamera::followSharpness)
        .field("clearance", &VehicleCamera::clearance)
        .field("minDistance", &VehicleCamera::minDistance)
        .field("reverseSpeed", &VehicleCamera::reverseSpeed)
        .field("forwardSpeed", &VehicleCamera::forwardSpeed)
        .field("swingSharpness", &VehicleCamera::swingSharpness);
}
void describeSelection(engine::FieldList<CarSelectionCamera>& f) {
    f.field("distance", &CarSelectionCamera::distance)
        .field("height", &CarSelectionCamera::height)
        .field("lookHeight", &CarSelectionCamera::lookHeight)
        .field("orbitSpeed", &CarSelectionCamera::orbitSpeed);
}
}  // namespace

void registerComponents(engine::ComponentRegistry& r) {
    // VehicleControl is added before VehicleController, whose `control` field has this type.
    r.addStruct<VehicleControl>("VehicleControl", [](engine::FieldList<VehicleControl>& f) {
        f.field("throttle", &VehicleControl::throttle)
            .field("brake", &VehicleControl::brake)
            .field("steer", &VehicleControl::steer)
            .field("handbrake", &VehicleControl::handbrake);
    });
    // The numbers repeat the values of the DriveAction enumerators, and the compiler does not
    // compare the two lists. A new or renumbered action has to be changed in both places.
    r.addEnum<DriveAction>({{"Throttle", 0}, {"Brake", 1}, {"SteerLeft", 2}, {"SteerRight", 3}, {"Handbrake", 4}});
    r.add<VehicleController>("VehicleController", describeController);
    r.add<VehicleWheel>("VehicleWheel", describeWheel);
    r.add<VehicleCamera>("VehicleCamera", describeCamera);
    r.add<CarSelectionCamera>("CarSelectionCamera", describeSelection);
    // No fields are described: the component finds its groups by name in onCreate and takes the
    // scheme from the settings.
    r.add<VehicleControls>("VehicleControls");
    // The unary plus converts the captureless lambda to a plain function pointer, the same kind of
    // argument as the named describe functions above. A lambda with captures would not compile
    // here.
    r.add<VehicleSpawner>("VehicleSpawner", +[](engine::FieldList<VehicleSpawner>& f) {
        f.field("truck", &VehicleSpawner::truck)
            .field("registerAsPlayer", &VehicleSpawner::registerAsPlayer)
            .field("controllable", &VehicleSpawner::controllable)
            .field("engineRunning", &VehicleSpawner::engineRunning);
    });
    // `action` has the enum type DriveAction, which was added above.
    r.add<ControlButton>("ControlButton", +[](engine::FieldList<ControlButton>& f) {
        f.field("action", &ControlButton::action);
    });
    r.add<SteeringWheel>("SteeringWheel", +[](engine::FieldList<SteeringWheel>& f) {
        f.field("fullLockPixels", &SteeringWheel::fullLockPixels).field("turnDegrees", &SteeringWheel::turnDegrees);
    });
    r.add<Joystick>("Joystick", +[](engine::FieldList<Joystick>& f) { f.field("radiusPixels", &Joystick::radiusPixels); });
    // On a device with a tilt sensor, VehicleControls overwrites this value each frame for active
    // tilt controls while the controller is Mobile; elsewhere a described value stays in force.
    r.add<TiltSteering>("TiltSteering", +[](engine::FieldList<TiltSteering>& f) { f.field("tilt", &TiltSteering::tilt); });
}

}  // namespace vehicle
