/*
 * Wraps Bullet's raycast vehicle so that it lives and steps with one chassis body. Creation builds
 * the Bullet objects and attaches the vehicle to the body as an action, which is how the physics
 * step reaches it. After that, the setters only store values in the wheels for coming steps to
 * use. Each call goes through one heap-allocated rig, which also remembers which build of the body
 * it was made for.
 */
#include "engine/physics/raycast_vehicle.h"

#include "engine/core/ref.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

// Member order matters: the vehicle keeps a pointer to the raycaster, so the raycaster is built
// before it and destroyed after it. For the same reason a rig must stay at one address.
struct RaycastVehicle::Rig {
    Rig(Rigidbody& rb, btDynamicsWorld& world, btRigidBody* chassis)
        : body(&rb), raycaster(world, chassis), vehicle(tuning, chassis, &raycaster) {}
    Ref<Rigidbody> body;
    bullet::WheelRaycaster raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    btRaycastVehicle vehicle;
    std::uint32_t generation = 0;
};

std::unique_ptr<RaycastVehicle> RaycastVehicle::create(Rigidbody& chassis) {
    btRigidBody* body = bullet::body(chassis);
    PhysicsWorld* world = PhysicsWorld::find();
    if (!body || !world) return nullptr;
    auto rig = std::make_unique<Rig>(chassis, bullet::dynamicsWorld(*world), body);
    rig->vehicle.setCoordinateSystem(0, 1, 2);  // right +X, up +Y, forward +Z
    body->setActivationState(DISABLE_DEACTIVATION);  // a parked vehicle still answers its controls
    bullet::attachAction(chassis, &rig->vehicle);
    rig->generation = bullet::bodyGeneration(chassis);
    return std::unique_ptr<RaycastVehicle>(new RaycastVehicle(std::move(rig)));
}

RaycastVehicle::RaycastVehicle(std::unique_ptr<Rig> rig) : rig_(std::move(rig)) {}

RaycastVehicle::~RaycastVehicle() {
    // The Ref is null once the Rigidbody is gone. Otherwise the action is detached here, while the
    // vehicle still exists, because rig_ is freed only after this body ends.
    if (Rigidbody* rb = rig_->body.get()) bullet::detachAction(*rb, &rig_->vehicle);
}

bool RaycastVehicle::valid() const {
    const Rigidbody* rb = rig_->body.get();
    // A rebuilt body has a new generation number, so a mismatch means the vehicle still points at
    // the old one.
    return rb && rig_->generation == bullet::bodyGeneration(*rb) && bullet::attached(*rb, &rig_->vehicle);
}

glm::vec3 RaycastVehicle::centerOfMassOffset() const {
    const Rigidbody* rb = rig_->body.get();
    return rb ? bullet::centerOfMassOffset(*rb) : glm::vec3(0.f);
}

int RaycastVehicle::addWheel(const WheelDef& w) {
    btWheelInfo& info = rig_->vehicle.addWheel(bullet::toBt(w.mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                               w.restLength, w.radius, rig_->tuning, w.steered);
    info.m_suspensionStiffness = w.stiffness;
    info.m_wheelsDampingCompression = w.dampingCompression;
    info.m_wheelsDampingRelaxation = w.dampingRelaxation;
    info.m_frictionSlip = w.frictionSlip;
    info.m_rollInfluence = w.rollInfluence;
    info.m_maxSuspensionForce = w.maxSuspensionForce;
    // Bullet wants centimetres: a rest length of 0.35 m gives 35, enough for the spring to
    // compress fully to its mount.
    info.m_maxSuspensionTravelCm = w.restLength * 100.f;
    return rig_->vehicle.getNumWheels() - 1;
}

int RaycastVehicle::wheelCount() const { return rig_->vehicle.getNumWheels(); }
void RaycastVehicle::setEngineForce(int wheel, float newtons) { rig_->vehicle.applyEngineForce(newtons, wheel); }
void RaycastVehicle::setBrake(int wheel, float impulse) { rig_->vehicle.setBrake(impulse, wheel); }
void RaycastVehicle::setSteering(int wheel, float radians) { rig_->vehicle.setSteeringValue(radians, wheel); }
void RaycastVehicle::setFrictionSlip(int wheel, float slip) { rig_->vehicle.getWheelInfo(wheel).m_frictionSlip = slip; }
bool RaycastVehicle::inContact(int wheel) const { return rig_->vehicle.getWheelInfo(wheel).m_raycastInfo.m_isInContact; }

WheelPose RaycastVehicle::wheelPose(int wheel) {
    btWheelInfo& info = rig_->vehicle.getWheelInfo(wheel);
    const btWheelInfo::RaycastInfo contact = info.m_raycastInfo;  // the update below clears it
    rig_->vehicle.updateWheelTransform(wheel, false);
    info.m_raycastInfo = contact;
    const btTransform& t = info.m_worldTransform;
    return {bullet::toGlm(t.getOrigin()), bullet::toGlm(t.getRotation())};
}

}  // namespace engine::physics
