/*
 * Leads from the engine's components to the Bullet objects that simulate them, and back. Forward,
 * it goes through the state pointer a Rigidbody holds while it is in a world; back, through the
 * handle stored in the user indexes of a Bullet object or shape.
 */
#include "engine/physics/bullet_access.h"

#include <algorithm>

#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"

namespace engine::physics::bullet {

using detail::Access;

btDiscreteDynamicsWorld& dynamicsWorld(PhysicsWorld& world) { return world.bullet().world; }

btRigidBody* body(Rigidbody& rb) {
    detail::BodyState* s = Access::state(rb);
    if (!s) return nullptr;
    // A dirty body still has its old shape and mass, so the waiting rebuild is done first. During
    // a step flush() does nothing and the body comes back as it is.
    if (s->dirty) s->world->flush();
    return s->body.get();
}

std::uint32_t bodyGeneration(const Rigidbody& rb) {
    const detail::BodyState* s = Access::state(rb);
    return s ? s->generation : 0;
}

glm::vec3 centerOfMassOffset(const Rigidbody& rb) {
    const detail::BodyState* s = Access::state(rb);
    // With a body this is the copy addBody() took, so a later change of the field does not show
    // here.
    return s ? s->com : rb.centerOfMass;
}

void attachAction(Rigidbody& rb, btActionInterface* action) {
    detail::BodyState* s = Access::state(rb);
    // A second add would put the action in the world twice, while detachAction() takes it out only
    // once.
    if (!s || attached(rb, action)) return;
    s->actions.push_back(action);
    // The list in actions is what lets destroyBody() take the action out before the body goes.
    s->world->bullet().world.addAction(action);
}

void detachAction(Rigidbody& rb, btActionInterface* action) {
    detail::BodyState* s = Access::state(rb);
    if (!s || !attached(rb, action)) return;
    std::erase(s->actions, action);
    s->world->bullet().world.removeAction(action);
}

bool attached(const Rigidbody& rb, const btActionInterface* action) {
    const detail::BodyState* s = Access::state(rb);
    return s && std::find(s->actions.begin(), s->actions.end(), action) != s->actions.end();
}

void setHandle(btCollisionObject& o, Handle h) {
    // Bullet's user indexes are signed; the cast back in handleOf() restores the same 32 bits.
    o.setUserIndex(static_cast<int>(h.index));
    o.setUserIndex2(static_cast<int>(h.generation));
}

void setHandle(btCollisionShape& s, Handle h) {
    s.setUserIndex(static_cast<int>(h.index));
    s.setUserIndex2(static_cast<int>(h.generation));
}

Handle handleOf(const btCollisionObject& o) {
    return {static_cast<std::uint32_t>(o.getUserIndex()), static_cast<std::uint32_t>(o.getUserIndex2())};
}

Handle handleOf(const btCollisionShape& s) {
    return {static_cast<std::uint32_t>(s.getUserIndex()), static_cast<std::uint32_t>(s.getUserIndex2())};
}

Collider* colliderOf(const btCollisionObject& o, int childIndex) {
    const btCollisionShape* shape = o.getCollisionShape();
    if (!shape) return nullptr;
    // A body with one solid at its own frame carries that shape directly, without a compound, and
    // childIndex is then ignored.
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    // Only a Collider gives a shape its handle (PhysicsWorld's shape set-up), and a handle whose
    // object has gone resolves to null, never to another object in its slot: the cast is known to
    // hold. It runs for every contact of every trigger each step, where a checked cast cost a tenth
    // of a level frame.
    return static_cast<Collider*>(Object::resolve(handleOf(*shape)));
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    RayHit hit;
    // On a miss the result is left untouched; null alone tells the vehicle that the wheel found no
    // ground.
    if (!bullet::castRay(*world_, from, to, kDynamic, kSolid, chassis_, true, hit)) return nullptr;
    result.m_hitPointInWorld = hit.point;
    result.m_hitNormalInWorld = hit.normal;
    result.m_distFraction = hit.fraction;
    return const_cast<btCollisionObject*>(hit.object);
}

}  // namespace engine::physics::bullet
