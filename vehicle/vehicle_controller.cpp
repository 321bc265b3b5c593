/*
 * Turns a control value into wheel forces on a raycast vehicle built from the chassis body and the
 * wheels below it. The physics step builds that rig when it is missing or stale, polls the drivers
 * for the player's truck and then applies drive, brakes and steering. The late frame updates the
 * engine hum and moves the wheel visuals to the simulated poses. Disabling drops the rig, so the
 * next step after enabling builds it afresh.
 */
#include "vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/raycast_vehicle.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/drivers.h"
#include "vehicle/player.h"
#include "vehicle/vehicle_wheel.h"

namespace vehicle {

using engine::physics::RaycastVehicle;
using engine::physics::Rigidbody;

// Copied from the wheel component when the rig is built; later edits to the component take effect
// only after a rebuild.
struct WheelSetup {
    bool steer, drive, handbrake;
    float frictionSlip;
};

// Entry i of wheels, wheel i of the vehicle and wheels_[i] of the controller are the same wheel,
// because build() fills them in one order. The two counts divide the drive and handbrake force.
struct VehicleRig {
    std::unique_ptr<RaycastVehicle> vehicle;
    std::vector<WheelSetup> wheels;
    int driven = 0;
    int handbraked = 0;
    bool visuals = false;
};

namespace {
// Walks the tree depth first, parents before children. An inactive object hides its whole subtree,
// while a disabled wheel is skipped alone.
void collectWheels(engine::SceneObject& o, std::vector<engine::Ref<VehicleWheel>>& out) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<VehicleWheel*>(c.get()); w && w->enabled()) out.emplace_back(w);
    for (std::size_t i = 0; i < o.childCount(); ++i) collectWheels(*o.child(i), out);
}
}  // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete VehicleRig to
// destroy it.
VehicleController::VehicleController() = default;
VehicleController::~VehicleController() { release(); }

void VehicleController::onDisable() {
    if (humming_) engine::audio::setEngineHum(false, 0.f);
    humming_ = false;
    release();
}

void VehicleController::release() { rig_.reset(); }

// Sets rig_ only at the very end, so every early return leaves the truck without a rig and the
// next physics step may try again. A missing Rigidbody disables the component instead, which keeps
// the error from repeating each step.
void VehicleController::build() {
    Rigidbody* rb = object().getComponent<Rigidbody>();
    body_ = rb;
    if (!rb) {
        engine::logError("vehicle: '" + object().name() + "' has a VehicleController but no Rigidbody");
        setEnabled(false);
        return;
    }
    auto rig = std::make_unique<VehicleRig>();
    rig->vehicle = RaycastVehicle::create(*rb);
    if (!rig->vehicle) return;  // not simulated (no physics world): nothing to drive
    wheels_.clear();
    collectWheels(object(), wheels_);
    const glm::vec3 com = rig->vehicle->centerOfMassOffset();
    for (const auto& ref : wheels_) {
        const VehicleWheel& w = *ref;
        engine::physics::WheelDef def;
        // The vehicle measures mounts from the centre of mass, not the object's origin: a wheel at
        // local height 0.5 with the centre at -0.2 is mounted at 0.7.
        def.mount = transform().inverseTransformPoint(w.transform().position()) - com;
        def.radius = w.radius;
        def.restLength = w.suspensionRestLength;
        def.stiffness = w.suspensionStiffness;
        def.dampingCompression = w.dampingCompression;
        def.dampingRelaxation = w.dampingRelaxation;
        def.frictionSlip = w.frictionSlip;
        def.rollInfluence = w.rollInfluence;
        def.maxSuspensionForce = w.maxSuspensionForce;
        def.steered = w.steer;
        rig->vehicle->addWheel(def);
        rig->wheels.push_back({w.steer, w.drive, w.handbrake, w.frictionSlip});
        rig->driven += w.drive;
        rig->handbraked += w.handbrake;
        rig->visuals = rig->visuals || w.object().childCount() > 0;
    }
    if (wheels_.empty()) engine::logError("vehicle: '" + object().name() + "' has no VehicleWheel below it");
    rig_ = std::move(rig);
}

void VehicleController::onPhysicsStep() {
    Rigidbody* rb = body_.get();
    // The body can disappear or be replaced while the truck lives. The old rig is released first
    // because build() does not clear it when it fails.
    if (!rig_ || !rb || !rig_->vehicle->valid()) {
        release();
        build();
        if (!rig_) return;
    }
    // Other trucks keep whatever was last written to control, so a game's own autopilot can drive
    // them.
    if (controllable && playerVehicle() == this) detail::pollDrivers(engine::engine().input(), control, forwardSpeed(), engine::time().fixedDeltaTime);
    apply(engine::time().fixedDeltaTime);
}

void VehicleController::apply(float dt) {
    RaycastVehicle& v = *rig_->vehicle;
    const float speed = forwardSpeed();
    const VehicleControl c = controllable ? control : VehicleControl{0.f, 0.f, 0.f, true};
    const float throttle = std::clamp(c.throttle, -1.f, 1.f);
    const float pedal = std::clamp(c.brake, 0.f, 1.f);

    float drive = 0.f, braking = 0.f;
    // Drive fades linearly with speed in its own direction: at 10 of 25 m/s, 0.6 of the 5000 N is
    // left. Rolling backwards does not weaken forward drive. The 0.1 floor avoids dividing by
    // zero.
    const float forwardFade = std::max(0.f, 1.f - std::max(speed, 0.f) / std::max(maxSpeed, 0.1f));
    const float reverseFade = std::max(0.f, 1.f - std::max(-speed, 0.f) / std::max(maxReverseSpeed, 0.1f));
    if (engineRunning) {
        if (throttle > 0.f) drive = throttle * engineForce * forwardFade;
        if (throttle < 0.f) drive = throttle * reverseForce * reverseFade;
    }
    if (pedal > 0.f) {
        // The same pedal brakes at 0.5 m/s forwards or more and reverses below that, including
        // when already rolling backwards. With throttle held or the engine off it brakes, and
        // braking cancels the drive.
        if (engineRunning && throttle <= 0.f && speed < 0.5f) {
            drive = -pedal * reverseForce * reverseFade;  // held at a standstill: back up
        } else {
            drive = 0.f;
            braking = pedal * brakeForce;
        }
    }
    // Also reached at top reverse speed, where the fade has brought the drive to zero.
    if (drive == 0.f && braking == 0.f) braking = rollingResistance;

    const float target = std::clamp(c.steer, -1.f, 1.f) * maxSteerAngle;
    const float maxTurn = steerSpeed * dt;
    // The angle moves towards its target by a limited amount per step: 120 degrees per second at a
    // step of 1/60 s is 2 degrees, so full lock from centre takes 16 steps.
    steerAngle_ += std::clamp(target - steerAngle_, -maxTurn, maxTurn);

    const int n = v.wheelCount();
    const float perDriven = rig_->driven > 0 ? drive / static_cast<float>(rig_->driven) : 0.f;
    for (int i = 0; i < n; ++i) {
        const WheelSetup& w = rig_->wheels[static_cast<std::size_t>(i)];
        const bool locked = c.handbrake && w.handbrake;
        float brake = braking / static_cast<float>(n);
        // A locked wheel is itself counted in handbraked, so the divisor is at least 1.
        if (locked) brake += handbrakeForce / static_cast<float>(rig_->handbraked);
        // A locked wheel's share of the drive is dropped, not passed on to the others.
        v.setEngineForce(i, w.drive && !locked ? perDriven : 0.f);
        v.setBrake(i, brake * dt);  // the simulation takes it as an impulse per step
        if (w.steer) v.setSteering(i, glm::radians(steerAngle_));
        // Locked wheels keep 60% of their grip and slide more easily. Writing it each step
        // restores full grip on release.
        v.setFrictionSlip(i, locked ? w.frictionSlip * 0.6f : w.frictionSlip);
    }
}

void VehicleController::onLateFrame() {
    // Runs before the rig check so that the sound is still updated while there is no rig.
    hum();
    if (!rig_ || !rig_->visuals) return;
    RaycastVehicle& v = *rig_->vehicle;
    for (int i = 0; i < v.wheelCount() && i < static_cast<int>(wheels_.size()); ++i) {
        VehicleWheel* w = wheels_[static_cast<std::size_t>(i)].get();
        if (!w || w->object().childCount() == 0) continue;
        const engine::physics::WheelPose pose = v.wheelPose(i);
        w->object().child(0)->transform().setPose(pose.position, pose.rotation);
    }
}

void VehicleController::hum() {
    // The player's truck is heard while the game runs: a stopped clock (pause, the failed panel)
    // stops the engine's sound with it, and a frozen one (the goal, the failure countdown) idles it.
    const bool player = playerVehicle() == this;
    // A truck that has just stopped being the player's passes once more to switch its hum off;
    // others leave the shared hum alone.
    if (!player && !humming_) return;
    const float scale = engine::time().timeScale;
    const bool on = player && engineRunning && controllable && scale > 0.f;
    const float running = scale >= 0.5f ? 1.f : 0.f;
    const float throttle = on ? std::min(std::abs(control.throttle), 1.f) * running : 0.f;
    const float speed = on ? std::min(std::abs(forwardSpeed()) / std::max(maxSpeed, 0.1f), 1.f) * running : 0.f;
    engine::audio::setEngineHum(on, throttle, speed);
    humming_ = on;
}

Rigidbody* VehicleController::body() const {
    Rigidbody* rb = body_.get();
    // Until the first build body_ is empty, so the component is looked up directly.
    return rb ? rb : object().getComponent<Rigidbody>();
}

float VehicleController::forwardSpeed() const {
    const Rigidbody* rb = body_.get();
    // Projecting onto the forward axis leaves out sideways sliding; without a rig the speed reads
    // 0.
    return rig_ && rb ? glm::dot(rb->velocity(), transform().forward()) : 0.f;
}

int VehicleController::wheelCount() const { return rig_ ? rig_->vehicle->wheelCount() : 0; }

int VehicleController::wheelsOnGround() const {
    if (!rig_) return 0;
    int n = 0;
    for (int i = 0; i < rig_->vehicle->wheelCount(); ++i) n += rig_->vehicle->inContact(i);
    return n;
}

}  // namespace vehicle
