#include "game/level/beacon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace game {

float Beacon::widening(float width, float distance, float fieldOfView, float minPixels) {
    if (!(width > 0.f) || !(distance > 0.f) || !(fieldOfView > 0.f)) return 1.f;
    // Pixels per metre at that distance: half the screen's height over the half-height the view
    // spans there.
    const float halfSpan = distance * std::tan(glm::radians(fieldOfView) * 0.5f);
    const float pixels = width * 360.f / halfSpan;
    return std::max(1.f, minPixels / pixels);
}

void Beacon::onStart() {
    baseScale_ = transform().localScale();
    // The column's own width on the ground, as drawn: its mesh does not change size in play.
    if (const auto* mesh = object().getComponent<engine::render::MeshRenderer>())
        width_ = std::min(mesh->size.x, mesh->size.z) * std::min(baseScale_.x, baseScale_.z);
}

void Beacon::onLateFrame() {
    const engine::render::Camera* cam = engine::render::Camera::main();
    if (!cam || !(width_ > 0.f)) return;
    const glm::vec3 d = transform().position() - cam->transform().position();
    const float ground = std::sqrt(d.x * d.x + d.z * d.z);
    const float k = widening(width_, ground, cam->fieldOfView, minPixels);
    if (std::abs(k - shown_) <= 0.01f * shown_) return;
    shown_ = k;
    transform().setLocalScale({baseScale_.x * k, baseScale_.y, baseScale_.z * k});
}

}  // namespace game
