#pragma once
// Internal to engine/physics: what the world keeps per body and per collider, and the simulation
// objects themselves.
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include "engine/physics/bullet_access.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics::detail {

struct BulletWorld {
    BulletWorld();
    ~BulletWorld();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btGhostPairCallback ghostPairs;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btManifoldArray manifolds;  // reused by the trigger pass
};

struct ColliderState;

struct BodyState {
    PhysicsWorld* world = nullptr;
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderState*> solids;
    std::vector<ColliderState*> triggers;
    std::vector<btActionInterface*> actions;
    glm::vec3 com{0.f};
    std::uint32_t seenVersion = 0;  // transform chain version after the last sync or write
    std::uint32_t generation = 0;
    std::size_t index = 0;          // position in the world's list
    bool inWorld = false;
    bool dirty = false;
};

struct ColliderState {
    PhysicsWorld* world = nullptr;
    Collider* c = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static object or trigger volume; null inside a body
    BodyState* owner = nullptr;
    btTransform local = btTransform::getIdentity();  // in the owner body's frame
    std::vector<Handle> overlaps;                     // triggers: colliders inside, sorted
    std::uint32_t seenVersion = 0;
    std::size_t index = 0;
    bool trigger = false;
};

/// The components' links to their state, for code of engine/physics outside PhysicsWorld.
struct Access {
    static BodyState* state(const Rigidbody& rb) { return rb.state_; }
    static ColliderState* state(const Collider& c) { return c.state_; }
};

/// Sum of the versions of a transform and its parents': changes whenever its world pose may have.
[[nodiscard]] std::uint32_t chainVersion(const SceneObject& o);

}  // namespace engine::physics::detail
