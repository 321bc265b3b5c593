#pragma once
// Ray queries: what a ray from a point, or from the camera through a screen point, hits first.
#include <glm/glm.hpp>

#include "engine/core/ref.h"

namespace engine {
class Collider;
}

namespace engine::physics {

class Rigidbody;

struct Ray {
    glm::vec3 origin{0.f};
    /// Unit length.
    glm::vec3 direction{0.f, 0.f, 1.f};
};

struct RaycastHit {
    Ref<Collider> collider;
    /// The collider's body, null for a static collider.
    Ref<Rigidbody> rigidbody;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    /// Metres from the ray origin.
    float distance = 0.f;
};

/// The world-space ray through `screenPoint` (pixels, origin top left) of a camera whose
/// world-to-clip matrix is `viewProjection` (clip depth -1..1), for a screen `screenSize` pixels big.
[[nodiscard]] Ray screenRay(const glm::mat4& viewProjection, glm::vec2 screenPoint, glm::vec2 screenSize);

}  // namespace engine::physics
