/*
 * Stores position, rotation and scale relative to the parent and works out world values on demand
 * by recursing up the owner's parents. Nothing has to be refreshed when a parent moves, but reads
 * get dearer with depth. The world setters convert into the parent's space and store the local
 * result. A stored change raises version_ on this transform alone, so a parent's move does not
 * show in a child's version_.
 */
#include "engine/core/transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/scene_object.h"

namespace engine {

glm::quat eulerDegrees(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    // Y * X * Z: roll first, then pitch, then yaw.
    return glm::angleAxis(r.y, glm::vec3{0, 1, 0}) * glm::angleAxis(r.x, glm::vec3{1, 0, 0}) *
           glm::angleAxis(r.z, glm::vec3{0, 0, 1});
}

// Undoes eulerDegrees by extracting in the same Y, X, Z order. The rotation matches, but the
// angles may not be the ones put in: a yaw of 270 comes back as about -90.
glm::vec3 toEulerDegrees(const glm::quat& q) {
    float x, y, z;
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
    return glm::degrees(glm::vec3{x, y, z});
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    ++version_;
}
void Transform::setLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    ++version_;
}
void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    ++version_;
}
void Transform::setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(eulerDegrees(degrees)); }

glm::mat4 Transform::localToWorld() const {
    glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(glm::mat4(1.f), localScale_);
    // The parent's matrix goes on the left, so a point passes through this object's scale,
    // rotation and translation before the parent's.
    if (SceneObject* p = owner_->parent()) return p->transform().localToWorld() * m;
    return m;
}

glm::vec3 Transform::position() const {
    if (SceneObject* p = owner_->parent()) return p->transform().transformPoint(localPosition_);
    return localPosition_;
}

glm::quat Transform::rotation() const {
    if (SceneObject* p = owner_->parent()) return p->transform().rotation() * localRotation_;
    return localRotation_;
}

// Multiplies axis by axis and leaves out rotation between levels. Under a parent scaled (2, 1, 1),
// a child turned 90 degrees about Z still reads (2, 1, 1), although its own Y axis is the one
// stretched.
glm::vec3 Transform::lossyScale() const {
    if (SceneObject* p = owner_->parent()) return p->transform().lossyScale() * localScale_;
    return localScale_;
}

// With position (1, 0, 0), scale 2 and no rotation, local (3, 0, 0) gives 1 + 2 * 3 = 7 on X.
glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return position() + rotation() * (lossyScale() * local);
}

// Takes the steps of transformPoint back in reverse order. An axis with zero scale cannot be
// inverted and answers 0 instead of dividing by zero.
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    const glm::vec3 s = lossyScale();
    const glm::vec3 d = glm::inverse(rotation()) * (world - position());
    return {s.x != 0 ? d.x / s.x : 0.f, s.y != 0 ? d.y / s.y : 0.f, s.z != 0 ? d.z / s.z : 0.f};
}

void Transform::setPosition(const glm::vec3& world) {
    if (SceneObject* p = owner_->parent())
        setLocalPosition(p->transform().inverseTransformPoint(world));
    else
        setLocalPosition(world);
}

void Transform::setRotation(const glm::quat& world) {
    if (SceneObject* p = owner_->parent())
        setLocalRotation(glm::inverse(p->transform().rotation()) * world);
    else
        setLocalRotation(world);
}

// Sets both parts against the same parent with a single version_ step, where setPosition and
// setRotation together would take two. The local scale is kept.
void Transform::setPose(const glm::vec3& worldPosition, const glm::quat& worldRotation) {
    if (SceneObject* p = owner_->parent()) {
        const Transform& pt = p->transform();
        localPosition_ = pt.inverseTransformPoint(worldPosition);
        localRotation_ = glm::normalize(glm::inverse(pt.rotation()) * worldRotation);
    } else {
        localPosition_ = worldPosition;
        localRotation_ = glm::normalize(worldRotation);
    }
    ++version_;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3{0, 0, 1}; }
glm::vec3 Transform::up() const { return rotation() * glm::vec3{0, 1, 0}; }
glm::vec3 Transform::right() const { return rotation() * glm::vec3{1, 0, 0}; }

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation is left alone.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 upv = worldUp;
    // Within about 0.8 degrees of parallel, forward and up no longer fix a sideways axis. Looking
    // straight up with +Y as worldUp therefore uses +Z as up.
    if (std::fabs(glm::dot(f, glm::normalize(upv))) > 0.9999f) upv = glm::vec3{0, 0, 1};
    // quatLookAtLH: forward is +Z, matching forward() above.
    setRotation(glm::quatLookAtLH(f, upv));
}

}  // namespace engine
