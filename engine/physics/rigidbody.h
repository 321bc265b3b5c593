#pragma once
// Rigidbody: makes its object (and the colliders at or below it that have no nearer body) one
// simulated body. A dynamic body owns its world pose: each physics step writes it to the Transform;
// moving the Transform yourself teleports the body (velocity kept). A kinematic body follows its
// Transform and pushes dynamic bodies out of the way. Units: metres, kilograms, seconds, newtons.
// Field values are read when the body is enabled: a scene file or code before that sets them;
// once it runs, the setters change them (writing a field then changes nothing until the body is
// enabled again). Automation's `set` goes through the setters, and refuses centerOfMass on a live body.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine::physics {

class PhysicsWorld;
namespace detail {
struct BodyState;
struct Access;
}  // namespace detail

class Rigidbody : public Component {
public:
    /// Kilograms (at least 0.001).
    float mass = 1.f;
    /// Moved by its Transform only, never by forces or contacts.
    bool isKinematic = false;
    bool useGravity = true;
    /// Fraction of linear and angular velocity lost per second (0..1).
    float drag = 0.f;
    float angularDrag = 0.05f;
    /// Centre of mass in the object's local space (unscaled metres). Lower it to keep a vehicle upright.
    glm::vec3 centerOfMass{0.f};

    ~Rigidbody() override;

    /// World-space velocity in m/s; zero when not in a physics world. O(1).
    [[nodiscard]] glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    /// World-space angular velocity in rad/s.
    [[nodiscard]] glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    /// A force in newtons (world space) for the next physics step only; wakes the body.
    void addForce(const glm::vec3& force);
    /// A force applied at a world-space point, adding the torque it causes.
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint);

    /// At rest and no longer simulated until something touches or wakes it.
    [[nodiscard]] bool isSleeping() const;
    void sleep();
    void wakeUp();

    /// The body's pose and velocities exactly as the simulation holds them, for state hashes and
    /// replays: nothing pending is applied first, so reading never changes the run. O(1).
    struct SimulatedState {
        glm::vec3 origin{0.f};
        /// Rows of the rotation matrix.
        glm::vec3 basis[3]{};
        glm::vec3 velocity{0.f};
        glm::vec3 angularVelocity{0.f};
    };
    /// False (and `out` untouched) when the body is not in a physics world.
    bool simulatedState(SimulatedState& out) const;

    void setMass(float kg);
    void setKinematic(bool on);
    /// Takes effect at once: the world's gravity pulls the body from its next step (or no longer).
    void setUseGravity(bool on);
    /// Fraction of linear velocity lost per second (0..1), at once.
    void setDrag(float perSecond);
    /// Fraction of angular velocity lost per second (0..1), at once.
    void setAngularDrag(float perSecond);
    [[nodiscard]] bool inWorld() const { return state_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend struct detail::Access;
    detail::BodyState* state_ = nullptr;  // owned by the physics world
};

}  // namespace engine::physics
