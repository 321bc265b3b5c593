/*
 * Connects the component's fields to the Bullet body that the physics world keeps for it. Enabling
 * asks the current world to add the body; disabling or destruction asks the world it joined to
 * remove it. In between, state_ leads to the live body, and every method that touches the body
 * checks it first. Without it readers return zero or false, velocity and force calls do nothing,
 * and the property setters only store the field.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

using bullet::toBt;
using bullet::toGlm;

Rigidbody::~Rigidbody() {
    // Covers a component destroyed while still in a world, which would otherwise keep state for a
    // dead object.
    if (state_) state_->world->removeBody(*this);
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->addBody(*this);
}

void Rigidbody::onDisable() {
    // Goes through the world stored in state_, not PhysicsWorld::find(), so the body leaves the
    // world it actually joined.
    if (state_) state_->world->removeBody(*this);
}

glm::vec3 Rigidbody::velocity() const { return state_ ? toGlm(state_->body->getLinearVelocity()) : glm::vec3(0.f); }

void Rigidbody::setVelocity(const glm::vec3& v) {
    // The value is dropped, not remembered: a velocity set before the body is in a world has no
    // effect later.
    if (!state_ || isKinematic) return;
    state_->body->setLinearVelocity(toBt(v));
    // Bullet does not wake a sleeping body when its velocity changes, so without this it would
    // stay put.
    state_->body->activate(true);
}

bool Rigidbody::simulatedState(SimulatedState& out) const {
    if (!state_ || !state_->body) return false;
    const btTransform& t = state_->body->getWorldTransform();
    out.origin = toGlm(t.getOrigin());
    // Indexing a Bullet basis gives rows, whereas glm matrices are indexed by column.
    for (int r = 0; r < 3; ++r) out.basis[r] = toGlm(t.getBasis()[r]);
    out.velocity = toGlm(state_->body->getLinearVelocity());
    out.angularVelocity = toGlm(state_->body->getAngularVelocity());
    return true;
}

glm::vec3 Rigidbody::angularVelocity() const {
    return state_ ? toGlm(state_->body->getAngularVelocity()) : glm::vec3(0.f);
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    if (!state_ || isKinematic) return;
    state_->body->setAngularVelocity(toBt(w));
    state_->body->activate(true);
}

void Rigidbody::addForce(const glm::vec3& force) {
    if (!state_ || isKinematic) return;
    state_->body->applyCentralForce(toBt(force));
    state_->body->activate(true);
}

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint) {
    if (!state_ || isKinematic) return;
    btRigidBody& b = *state_->body;
    // Bullet wants the point relative to the centre of mass, in world axes: centre (0, 1, 0) and
    // point (0, 1, 2) give (0, 0, 2).
    b.applyForce(toBt(force), toBt(worldPoint) - b.getCenterOfMassPosition());
    b.activate(true);
}

bool Rigidbody::isSleeping() const { return state_ && state_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::sleep() {
    if (!state_ || isKinematic) return;
    btRigidBody& b = *state_->body;
    // Cleared first so that a later wake-up starts from rest instead of resuming the old motion.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    // The forced variant applies even where Bullet's plain setter would ignore the change, as on a
    // body barred from deactivating.
    b.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    if (state_) state_->body->activate(true);
}

void Rigidbody::setMass(float kg) {
    mass = kg;
    // Mass and the kinematic switch go through refreshBody; gravity and drag need only
    // refreshMotion.
    if (state_) state_->world->refreshBody(*this);
}

void Rigidbody::setUseGravity(bool on) {
    useGravity = on;
    if (state_) state_->world->refreshMotion(*this);
}

void Rigidbody::setDrag(float perSecond) {
    drag = perSecond;
    if (state_) state_->world->refreshMotion(*this);
}

void Rigidbody::setAngularDrag(float perSecond) {
    angularDrag = perSecond;
    if (state_) state_->world->refreshMotion(*this);
}

void Rigidbody::setKinematic(bool on) {
    if (isKinematic == on) return;
    isKinematic = on;
    if (state_) state_->world->refreshBody(*this);
}

}  // namespace engine::physics
