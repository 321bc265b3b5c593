#include "engine/render/ground_cut.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

/// Whether `p` lies within the parallelogram centre ± u ± w (the ends included).
bool within(glm::vec2 p, glm::vec2 centre, glm::vec2 u, glm::vec2 w) {
    const float det = u.x * w.y - u.y * w.x;
    if (std::abs(det) <= 0.f) return false;
    const glm::vec2 d = p - centre;
    const float a = (d.x * w.y - d.y * w.x) / det, b = (u.x * d.y - u.y * d.x) / det;
    return std::abs(a) <= 1.f && std::abs(b) <= 1.f;
}

}  // namespace

void GroundCut::reset(glm::vec3 eye, float nearReach) {
    eye_ = eye;
    nearReach_ = nearReach;
    found_ = false;
    area_ = 0.f;
}

void GroundCut::consider(Mesh mesh, const glm::mat4& model) {
    if (mesh != Mesh::Box && mesh != Mesh::Plane) return;
    const glm::vec3 x(model[0]), y(model[1]), z(model[2]);
    constexpr float kLevel = 0.0175f;  // sin of a degree: a level top, its faces within a degree of horizontal
    if (std::abs(x.y) > kLevel * glm::length(x) || std::abs(z.y) > kLevel * glm::length(z)) return;
    // The top face: the box's face on the side its y axis points up to (a plane is all top).
    const glm::vec3 centre = glm::vec3(model[3]) + (mesh == Mesh::Box ? 0.5f * (y.y < 0.f ? -y : y) : glm::vec3(0.f));
    const float tilt = 0.5f * (std::abs(x.y) + std::abs(z.y));
    if (centre.y + tilt + nearReach_ >= eye_.y) return;
    const glm::vec2 u = 0.5f * glm::vec2(x.x, x.z), w = 0.5f * glm::vec2(z.x, z.z);
    const glm::vec2 c(centre.x, centre.z);
    if (!within({eye_.x, eye_.z}, c, u, w)) return;
    const float area = 4.f * std::abs(u.x * w.y - u.y * w.x);
    if (found_ && area <= area_) return;
    found_ = true;
    area_ = area;
    low_ = centre.y - tilt;
    centre_ = c;
    halfU_ = u;
    halfW_ = w;
}

float GroundCut::cutFor(const glm::mat4& model) const {
    if (!found_) return kNoGroundCut;
    // The box a unit mesh fills, in the world: every built-in mesh lies within it.
    const glm::vec3 at(model[3]);
    const glm::vec3 half = 0.5f * (glm::abs(glm::vec3(model[0])) + glm::abs(glm::vec3(model[1])) + glm::abs(glm::vec3(model[2])));
    const float cut = low_ - kGroundCutMargin;
    if (at.y - half.y >= cut) return kNoGroundCut;
    for (int corner = 0; corner < 4; ++corner) {
        const glm::vec2 p(at.x + (corner & 1 ? half.x : -half.x), at.z + (corner & 2 ? half.z : -half.z));
        if (!within(p, centre_, halfU_, halfW_)) return kNoGroundCut;
    }
    return cut;
}

}  // namespace engine::render
