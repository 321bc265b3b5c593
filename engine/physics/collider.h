#pragma once
// Collider: the shape of a scene object for physics. It belongs to the nearest enabled Rigidbody at
// or above its object (the body's shapes form one compound), else it is static. A trigger collider
// takes part in no contact: it reports colliders of other bodies entering and leaving it through
// onTriggerEnter / onTriggerExit, on the components of both objects (and of each side's body object).
// Shape fields are read when the collider is enabled; call rebuild() after changing them.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine::physics {
class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderState;
struct Access;
}  // namespace detail
}  // namespace engine::physics

namespace engine {

class Collider : public Component {
public:
    enum class Shape : unsigned char { Box };

    /// Reports overlaps instead of colliding.
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, in the object's local space (scaled with it).
    glm::vec3 center{0.f};
    /// Coulomb friction and bounciness (0..1). Contacts multiply the two sides' values; a body with
    /// several colliders uses the first solid one's.
    float friction = 0.6f;
    float restitution = 0.f;

    ~Collider() override;

    [[nodiscard]] Shape shape() const { return shape_; }
    /// The body this collider is part of, or null when it is static (or not in a physics world).
    [[nodiscard]] physics::Rigidbody* attachedRigidbody() const;
    /// Registered with a physics world (enabled, on an active object, with a world to join).
    [[nodiscard]] bool inWorld() const { return state_ != nullptr; }
    /// Applies changed shape fields: leaves and re-joins the world (no trigger exit is reported).
    void rebuild();

    void onEnable() override;
    void onDisable() override;

protected:
    explicit Collider(Shape s) : shape_(s) {}

private:
    friend class physics::PhysicsWorld;
    friend struct physics::detail::Access;
    Shape shape_;
    physics::detail::ColliderState* state_ = nullptr;  // owned by the physics world
};

}  // namespace engine

namespace engine::physics {

/// A box, `size` metres along the object's local axes (scaled with the object), around `center`.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    glm::vec3 size{1.f};
};

}  // namespace engine::physics
