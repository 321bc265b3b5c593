/*
 * Keeps one list of enabled components per type in each world's state, and derives the camera's
 * matrices and screen conversions. onEnable appends to the list and onDisable erases from it;
 * active() and main() read the list of the current engine's world. Drawing order and the choice of
 * main camera or light therefore follow the order of enabling. Both screen conversions go through
 * viewProjection, so they agree with each other.
 */
#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace engine::render {

namespace {
// The enabled renderers, cameras and lights of a world, kept by that world (World::state).
template <class T>
struct Enabled {
    Enabled() { items.reserve(256); }
    std::vector<T*> items;
};

template <class T>
const std::vector<T*>& enabledIn() {
    // Static because callers get a reference, which must outlive this call.
    static const std::vector<T*> none;  // no engine: nothing to draw
    Engine* e = Engine::tryCurrent();
    // This is the live list: enabling or disabling a T while looping over it invalidates the
    // loop's iterators.
    return e ? e->world().state<Enabled<T>>().items : none;
}
template <class T>
void enable(T* c) {
    c->object().world()->template state<Enabled<T>>().items.push_back(c);
}
template <class T>
void disable(T* c) {
    // Erasing keeps the others in order, which main() relies on when it takes the first.
    std::erase(c->object().world()->template state<Enabled<T>>().items, c);
}
}  // namespace

const std::vector<MeshRenderer*>& MeshRenderer::active() { return enabledIn<MeshRenderer>(); }
void MeshRenderer::onEnable() { enable(this); }
void MeshRenderer::onDisable() { disable(this); }

const std::vector<Camera*>& Camera::active() { return enabledIn<Camera>(); }
void Camera::onEnable() { enable(this); }
void Camera::onDisable() { disable(this); }

Camera* Camera::main() {
    const auto& l = active();
    for (Camera* c : l)
        if (c->object().compareTag("MainCamera")) return c;
    return l.empty() ? nullptr : l.front();
}

glm::mat4 Camera::view() const {
    const glm::vec3 eye = transform().position();
    return glm::lookAtLH(eye, eye + transform().forward(), transform().up());
}

glm::mat4 Camera::projection(float aspect) const {
    // The lower bound on aspect keeps a zero-width screen from dividing by zero inside the
    // projection.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), std::max(aspect, 1e-3f), nearClip, farClip);
}

glm::mat4 Camera::viewProjection(glm::vec2 screen) const {
    // A height of 0, as in a collapsed window, counts as 1 pixel.
    return projection(screen.x / std::max(screen.y, 1.f)) * view();
}

CameraRay Camera::screenPointToRay(glm::vec2 point, glm::vec2 screen) const {
    return physics::screenRay(viewProjection(screen), point, screen);
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, glm::vec2 screen) const {
    const glm::vec4 clip = viewProjection(screen) * glm::vec4(world, 1.f);
    const float ahead = glm::dot(world - transform().position(), transform().forward());
    // w is near zero for a point level with the eye, where the division below would blow up; only
    // the distance is meaningful then.
    if (std::abs(clip.w) < 1e-6f) return {0.f, 0.f, ahead};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // NDC y points up and screen y down, hence the flip: NDC (0, 0.5) on an 800 x 600 screen lands
    // at (400, 150).
    return {(ndc.x + 1.f) * 0.5f * screen.x, (1.f - ndc.y) * 0.5f * screen.y, ahead};
}

Light* Light::main() {
    const auto& l = enabledIn<Light>();
    return l.empty() ? nullptr : l.front();
}
void Light::onEnable() { enable(this); }
void Light::onDisable() { disable(this); }

}  // namespace engine::render
