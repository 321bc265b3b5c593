#pragma once
// Internal: the simulation library's objects behind PhysicsWorld, Rigidbody and RaycastVehicle, for the
// physics module itself, benchmarks and physics tests; no layer above the engine can include it (the
// library's headers are not on their path).
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace engine::physics {
class PhysicsWorld;
class Rigidbody;
}  // namespace engine::physics

namespace engine::physics::bullet {

/// Collision filter groups: which kinds of object meet in the broadphase.
enum FilterGroup : int {
    kDynamic = btBroadphaseProxy::DefaultFilter,
    kStatic = btBroadphaseProxy::StaticFilter,
    kKinematic = btBroadphaseProxy::KinematicFilter,
    kTrigger = btBroadphaseProxy::SensorTrigger,
    /// What a wheel or a solid ray can stand on: every solid object, no trigger.
    kSolid = kDynamic | kStatic | kKinematic,
};

[[nodiscard]] btDiscreteDynamicsWorld& dynamicsWorld(PhysicsWorld& world);

/// The body behind a Rigidbody, built (with its shapes) if it was waiting for the next step; null
/// when the Rigidbody is not in a physics world. The pointer stays valid while bodyGeneration is
/// unchanged.
[[nodiscard]] btRigidBody* body(Rigidbody& rb);
/// Changes whenever the body behind `rb` is made or destroyed: 0 without a body, else the number its
/// physics world gave it (each world counts its own; a new body never repeats one of that world's).
[[nodiscard]] std::uint32_t bodyGeneration(const Rigidbody& rb);
/// From the object's origin to the body's centre of mass, in the object's local space: the body's
/// own frame is the object's frame moved by this.
[[nodiscard]] glm::vec3 centerOfMassOffset(const Rigidbody& rb);

/// Adds an action (a vehicle) to the world, tied to `rb`'s body: it is taken out of the world
/// before that body is destroyed, so it never steps with a dangling body. The caller keeps
/// ownership; attached() tells whether it is still in.
void attachAction(Rigidbody& rb, btActionInterface* action);
void detachAction(Rigidbody& rb, btActionInterface* action);
[[nodiscard]] bool attached(const Rigidbody& rb, const btActionInterface* action);

/// A ray's closest hit: the object, the compound child index (-1 when not a compound), the hit as a
/// fraction of from..to, and the world point and surface normal there.
struct RayHit {
    const btCollisionObject* object = nullptr;
    int child = -1;
    float fraction = 1.f;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

/// Casts a ray through the broadphase, exactly against box shapes (the simulation's generic convex
/// cast loses centimetres against a large ground box). Objects must pass the group/mask filter;
/// `exclude` is skipped, and so are trigger volumes when `solidOnly`, and everything that moves
/// (dynamic and kinematic bodies) when `staticOnly`. Cost: O(log n + candidates).
bool castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, int group, int mask,
             const btCollisionObject* exclude, bool solidOnly, RayHit& hit, bool staticOnly = false);

/// The rays a raycast vehicle's wheels stand on (RaycastVehicle's): unlike the simulation's default they
/// pass through the chassis's own colliders and trigger volumes, and rest on every solid.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject* chassis) : world_(&world), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    btCollisionWorld* world_;
    const btCollisionObject* chassis_;
};

/// The handle a simulation object or shape carries back to its engine component.
void setHandle(btCollisionObject& o, Handle h);
void setHandle(btCollisionShape& s, Handle h);
[[nodiscard]] Handle handleOf(const btCollisionObject& o);
[[nodiscard]] Handle handleOf(const btCollisionShape& s);
/// The collider behind an object (and child shape index of a compound, or -1), or null if gone.
[[nodiscard]] Collider* colliderOf(const btCollisionObject& o, int childIndex);

[[nodiscard]] inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
[[nodiscard]] inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
[[nodiscard]] inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
[[nodiscard]] inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace engine::physics::bullet
