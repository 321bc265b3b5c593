#include "vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/drivers.h"
#include "vehicle/player.h"
#include "vehicle/vehicle_wheel.h"
#include "vehicle/wheel_raycaster.h"

namespace vehicle {

namespace bullet = engine::physics::bullet;
using engine::physics::Rigidbody;

struct WheelSetup {
    bool steer, drive, handbrake;
    float frictionSlip;
};

struct VehicleRig {
    VehicleRig(btDynamicsWorld& world, btRigidBody* chassis)
        : raycaster(world, chassis), vehicle(tuning, chassis, &raycaster) {}
    detail::WheelRaycaster raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    btRaycastVehicle vehicle;
    std::vector<WheelSetup> wheels;
    std::uint32_t generation = 0;
    int driven = 0;
    int handbraked = 0;
    bool visuals = false;
};

namespace {
void collectWheels(engine::SceneObject& o, std::vector<engine::Ref<VehicleWheel>>& out) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<VehicleWheel*>(c.get()); w && w->enabled()) out.emplace_back(w);
    for (std::size_t i = 0; i < o.childCount(); ++i) collectWheels(*o.child(i), out);
}
}  // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() { release(); }

void VehicleController::onDisable() { release(); }

void VehicleController::release() {
    if (rig_)
        if (Rigidbody* rb = body_.get()) bullet::detachAction(*rb, &rig_->vehicle);
    rig_.reset();
}

void VehicleController::build() {
    Rigidbody* rb = object().getComponent<Rigidbody>();
    body_ = rb;
    if (!rb) {
        engine::logError("vehicle: '" + object().name() + "' has a VehicleController but no Rigidbody");
        setEnabled(false);
        return;
    }
    btRigidBody* chassis = bullet::body(*rb);
    engine::physics::PhysicsWorld* world = engine::physics::PhysicsWorld::find();
    if (!chassis || !world) return;  // not simulated (no physics world): nothing to drive

    auto rig = std::make_unique<VehicleRig>(bullet::dynamicsWorld(*world), chassis);
    rig->vehicle.setCoordinateSystem(0, 1, 2);  // right +X, up +Y, forward +Z
    wheels_.clear();
    collectWheels(object(), wheels_);
    const glm::vec3 com = bullet::centerOfMassOffset(*rb);
    for (const auto& ref : wheels_) {
        const VehicleWheel& w = *ref;
        const glm::vec3 mount = transform().inverseTransformPoint(w.transform().position()) - com;
        btWheelInfo& info = rig->vehicle.addWheel(bullet::toBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                  w.suspensionRestLength, w.radius, rig->tuning, w.steer);
        info.m_suspensionStiffness = w.suspensionStiffness;
        info.m_wheelsDampingCompression = w.dampingCompression;
        info.m_wheelsDampingRelaxation = w.dampingRelaxation;
        info.m_frictionSlip = w.frictionSlip;
        info.m_rollInfluence = w.rollInfluence;
        info.m_maxSuspensionForce = w.maxSuspensionForce;
        info.m_maxSuspensionTravelCm = w.suspensionRestLength * 100.f;
        rig->wheels.push_back({w.steer, w.drive, w.handbrake, w.frictionSlip});
        rig->driven += w.drive;
        rig->handbraked += w.handbrake;
        rig->visuals = rig->visuals || w.object().childCount() > 0;
    }
    if (wheels_.empty()) engine::logError("vehicle: '" + object().name() + "' has no VehicleWheel below it");
    chassis->setActivationState(DISABLE_DEACTIVATION);
    bullet::attachAction(*rb, &rig->vehicle);
    rig->generation = bullet::bodyGeneration(*rb);
    rig_ = std::move(rig);
}

void VehicleController::onPhysicsStep() {
    Rigidbody* rb = body_.get();
    if (!rig_ || !rb || rig_->generation != bullet::bodyGeneration(*rb) || !bullet::attached(*rb, &rig_->vehicle)) {
        release();
        build();
        if (!rig_) return;
    }
    if (controllable && playerVehicle() == this) detail::pollDrivers(engine::engine().input(), control);
    apply(engine::time().fixedDeltaTime);
}

void VehicleController::apply(float dt) {
    btRaycastVehicle& v = rig_->vehicle;
    const float speed = forwardSpeed();
    const VehicleControl c = controllable ? control : VehicleControl{0.f, 0.f, 0.f, true};
    const float throttle = std::clamp(c.throttle, -1.f, 1.f);
    const float pedal = std::clamp(c.brake, 0.f, 1.f);

    float drive = 0.f, braking = 0.f;
    const float forwardFade = std::max(0.f, 1.f - std::max(speed, 0.f) / std::max(maxSpeed, 0.1f));
    const float reverseFade = std::max(0.f, 1.f - std::max(-speed, 0.f) / std::max(maxReverseSpeed, 0.1f));
    if (engineRunning) {
        if (throttle > 0.f) drive = throttle * engineForce * forwardFade;
        if (throttle < 0.f) drive = throttle * reverseForce * reverseFade;
    }
    if (pedal > 0.f) {
        if (engineRunning && throttle <= 0.f && speed < 0.5f) {
            drive = -pedal * reverseForce * reverseFade;  // held at a standstill: back up
        } else {
            drive = 0.f;
            braking = pedal * brakeForce;
        }
    }
    if (drive == 0.f && braking == 0.f) braking = rollingResistance;

    const float target = std::clamp(c.steer, -1.f, 1.f) * maxSteerAngle;
    const float maxTurn = steerSpeed * dt;
    steerAngle_ += std::clamp(target - steerAngle_, -maxTurn, maxTurn);

    const int n = v.getNumWheels();
    const float perDriven = rig_->driven > 0 ? drive / static_cast<float>(rig_->driven) : 0.f;
    for (int i = 0; i < n; ++i) {
        const WheelSetup& w = rig_->wheels[static_cast<std::size_t>(i)];
        const bool locked = c.handbrake && w.handbrake;
        float brake = braking / static_cast<float>(n);
        if (locked) brake += handbrakeForce / static_cast<float>(rig_->handbraked);
        v.applyEngineForce(w.drive && !locked ? perDriven : 0.f, i);
        v.setBrake(brake * dt, i);  // the simulation takes it as an impulse per step
        if (w.steer) v.setSteeringValue(glm::radians(steerAngle_), i);
        v.getWheelInfo(i).m_frictionSlip = locked ? w.frictionSlip * 0.6f : w.frictionSlip;
    }
}

void VehicleController::onLateFrame() {
    if (!rig_ || !rig_->visuals) return;
    btRaycastVehicle& v = rig_->vehicle;
    for (int i = 0; i < v.getNumWheels() && i < static_cast<int>(wheels_.size()); ++i) {
        VehicleWheel* w = wheels_[static_cast<std::size_t>(i)].get();
        if (!w || w->object().childCount() == 0) continue;
        btWheelInfo& info = v.getWheelInfo(i);
        const btWheelInfo::RaycastInfo contact = info.m_raycastInfo;  // the update below clears it
        v.updateWheelTransform(i, false);
        info.m_raycastInfo = contact;
        const btTransform& t = info.m_worldTransform;
        w->object().child(0)->transform().setPose(bullet::toGlm(t.getOrigin()), bullet::toGlm(t.getRotation()));
    }
}

Rigidbody* VehicleController::body() const {
    Rigidbody* rb = body_.get();
    return rb ? rb : object().getComponent<Rigidbody>();
}

float VehicleController::forwardSpeed() const {
    const Rigidbody* rb = body_.get();
    return rig_ && rb ? glm::dot(rb->velocity(), transform().forward()) : 0.f;
}

int VehicleController::wheelCount() const { return rig_ ? rig_->vehicle.getNumWheels() : 0; }

int VehicleController::wheelsOnGround() const {
    if (!rig_) return 0;
    int n = 0;
    for (int i = 0; i < rig_->vehicle.getNumWheels(); ++i) n += rig_->vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact;
    return n;
}

}  // namespace vehicle
