#pragma once
// Transform: an object's local pose (position, rotation, scale) relative to its parent; world values
// are derived on request by walking up the parents (cheap for the shallow trees of a level).
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    // Local values, relative to the parent. Rotation is a unit quaternion; scale is per axis.
    [[nodiscard]] const glm::vec3& localPosition() const { return localPosition_; }
    [[nodiscard]] const glm::quat& localRotation() const { return localRotation_; }
    [[nodiscard]] const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    /// Local rotation from Euler angles in degrees (applied Z, then X, then Y, as authoring tools do).
    void setLocalEulerAngles(const glm::vec3& degrees);

    // World values, derived from the parents.
    [[nodiscard]] glm::vec3 position() const;
    [[nodiscard]] glm::quat rotation() const;
    [[nodiscard]] glm::vec3 lossyScale() const;
    [[nodiscard]] glm::mat4 localToWorld() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    /// Sets world position and rotation together (one walk up the parents).
    void setPose(const glm::vec3& worldPosition, const glm::quat& worldRotation);

    /// World-space directions of the local axes: forward is +Z, up is +Y, right is +X.
    [[nodiscard]] glm::vec3 forward() const;
    [[nodiscard]] glm::vec3 up() const;
    [[nodiscard]] glm::vec3 right() const;
    /// Turns the object so forward points at `target` (world space), keeping `worldUp` up.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.f, 1.f, 0.f});

    [[nodiscard]] glm::vec3 transformPoint(const glm::vec3& local) const;
    [[nodiscard]] glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

    /// Bumped on every write to this transform, so systems mirroring it (physics) can tell a move.
    [[nodiscard]] std::uint32_t version() const { return version_; }
    [[nodiscard]] SceneObject& object() const { return *owner_; }

private:
    SceneObject* owner_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    std::uint32_t version_ = 0;
};

/// Rotation from Euler angles in degrees, in the authoring convention (Z, then X, then Y).
[[nodiscard]] glm::quat eulerDegrees(const glm::vec3& degrees);
/// Euler angles in degrees of a rotation, inverse of eulerDegrees.
[[nodiscard]] glm::vec3 toEulerDegrees(const glm::quat& q);

}  // namespace engine
