#pragma once
// PhysicsWorld: the engine's physics module. Each fixed step (frame step 4, after the onPhysicsStep
// hooks) it takes in Transforms that game code moved (static and kinematic colliders, teleported
// dynamic bodies), steps the simulation by one step, writes the poses of moving dynamic bodies back
// to their Transforms, and then delivers trigger enter and exit hooks, collected during the step.
// The world is locked while it steps: colliders and bodies switched on or off then are refused with
// an error line and carried out right after the step.
// Add it to the engine before objects with colliders are placed. Cost per step: the simulation
// (about 0.1 ms for a truck, a dozen crates and a few dozen static boxes) plus a few microseconds.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/raycast.h"

namespace engine {
class Collider;
class ComponentRegistry;
}  // namespace engine

namespace engine::physics {

class Rigidbody;
namespace detail {
struct BodyState;
struct ColliderState;
struct BulletWorld;
}  // namespace detail

class PhysicsWorld : public Module {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The physics module of the current engine, or null. O(modules).
    [[nodiscard]] static PhysicsWorld* find();

    void physicsStep(float dt) override;

    /// First collider (trigger or solid) hit within `maxDistance` metres. O(log n) broadphase.
    [[nodiscard]] std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                    float maxDistance);
    [[nodiscard]] std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) {
        return raycast(ray.origin, ray.direction, maxDistance);
    }
    /// First solid, unmoving collider hit within `maxDistance` metres: no trigger volumes, no
    /// bodies (what a camera must not end inside: the ground, walls, trees, poles). O(log n).
    [[nodiscard]] std::optional<RaycastHit> raycastStatic(const glm::vec3& origin, const glm::vec3& direction,
                                                          float maxDistance);
    /// The collider under a screen point, given the camera's world-to-clip matrix (what the UI's
    /// collider picker asks for mouse-up hooks).
    [[nodiscard]] std::optional<RaycastHit> pick(const glm::mat4& viewProjection, glm::vec2 screenPoint,
                                                 glm::vec2 screenSize, float maxDistance = 1000.f);

    void setGravity(const glm::vec3& g);
    [[nodiscard]] glm::vec3 gravity() const { return gravity_; }
    /// True while the simulation steps.
    [[nodiscard]] bool locked() const { return locked_; }
    [[nodiscard]] std::size_t bodyCount() const { return bodies_.size(); }
    [[nodiscard]] std::size_t colliderCount() const { return colliders_.size(); }
    /// Steps taken since this world was made.
    [[nodiscard]] std::uint64_t stepCount() const { return steps_; }

    // Called by the components.
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    /// Applies changed mass or kinematic flag to a body in the world.
    void refreshBody(Rigidbody& rb);
    /// Applies changed drag or gravity flag to a body in the world, at once (also during a step:
    /// the body is not rebuilt, only its damping and gravity change). O(1).
    void refreshMotion(Rigidbody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    /// Builds what changed since the last step (shapes, bodies joining), so queries see it.
    void flush();

    /// Internal: the simulation objects, for the vehicle package, benchmarks and tests
    /// (engine/physics/bullet_access.h).
    [[nodiscard]] detail::BulletWorld& bullet() { return *bullet_; }

private:
    struct TriggerEvent {
        Handle trigger;
        Handle other;
        bool enter;
    };
    void syncIn();
    void writeOut();
    void collectTriggerEvents();
    void dispatchTriggerEvents();
    void rebuildBody(detail::BodyState& b);
    void attachCollider(detail::ColliderState& s);
    void detachCollider(detail::ColliderState& s);
    void rehome(SceneObject& subtree);
    [[nodiscard]] static detail::BodyState* nearestBody(const SceneObject& o);
    void forgetOverlaps(Handle collider);
    void destroyBody(detail::BodyState& b);
    void destroyCollider(detail::ColliderState& s);
    void refuseWhileLocked(const char* what, Component& c);
    void reconcileDeferred();
    [[nodiscard]] std::optional<RaycastHit> castFiltered(const glm::vec3& origin, const glm::vec3& direction,
                                                         float maxDistance, bool solidStaticOnly);

    std::unique_ptr<detail::BulletWorld> bullet_;
    std::vector<std::unique_ptr<detail::BodyState>> bodies_;
    std::vector<std::unique_ptr<detail::ColliderState>> colliders_;
    std::vector<detail::ColliderState*> triggers_;
    std::vector<detail::BodyState*> dirtyBodies_;
    std::vector<TriggerEvent> events_;
    std::vector<Handle> scratch_;
    std::vector<Ref<Component>> deferred_;  // changes asked for while locked
    glm::vec3 gravity_{0.f, -9.81f, 0.f};
    std::uint64_t steps_ = 0;
    std::uint32_t bodyGeneration_ = 0;  // the last body made: each new body gets the next number
    bool locked_ = false;
};

/// Registers Rigidbody and BoxCollider with their scene-file fields.
void registerComponents(ComponentRegistry& registry);

}  // namespace engine::physics
