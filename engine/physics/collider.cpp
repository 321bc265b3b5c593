/*
 * Joins and leaves the physics world as the component is enabled, disabled, rebuilt or destroyed.
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"

namespace engine {

Collider::~Collider() {
    if (state_) state_->world->removeCollider(*this);
}

physics::Rigidbody* Collider::attachedRigidbody() const {
    return state_ && state_->owner ? state_->owner->rb : nullptr;
}

void Collider::rebuild() {
    if (!state_) return;
    // The world is read before removeCollider(), which clears state_. A collider disabled
    // meanwhile is taken out and not added again.
    physics::PhysicsWorld* w = state_->world;
    w->removeCollider(*this);
    if (isActiveAndEnabled()) w->addCollider(*this);
}

void Collider::onEnable() {
    if (physics::PhysicsWorld* w = physics::PhysicsWorld::find()) w->addCollider(*this);
}

void Collider::onDisable() {
    if (state_) state_->world->removeCollider(*this);
}

}  // namespace engine
