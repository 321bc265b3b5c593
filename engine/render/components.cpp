#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace engine::render {

namespace {
template <class T>
std::vector<T*>& listOf() {
    static std::vector<T*> list = [] {
        std::vector<T*> v;
        v.reserve(256);
        return v;
    }();
    return list;
}
std::vector<Light*>& lights() {
    static std::vector<Light*> l;
    return l;
}
}  // namespace

const std::vector<MeshRenderer*>& MeshRenderer::active() { return listOf<MeshRenderer>(); }
void MeshRenderer::onEnable() { listOf<MeshRenderer>().push_back(this); }
void MeshRenderer::onDisable() { std::erase(listOf<MeshRenderer>(), this); }

const std::vector<Camera*>& Camera::active() { return listOf<Camera>(); }
void Camera::onEnable() { listOf<Camera>().push_back(this); }
void Camera::onDisable() { std::erase(listOf<Camera>(), this); }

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
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), std::max(aspect, 1e-3f), nearClip, farClip);
}

glm::mat4 Camera::viewProjection(glm::vec2 screen) const {
    return projection(screen.x / std::max(screen.y, 1.f)) * view();
}

CameraRay Camera::screenPointToRay(glm::vec2 point, glm::vec2 screen) const {
    return physics::screenRay(viewProjection(screen), point, screen);
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, glm::vec2 screen) const {
    const glm::vec4 clip = viewProjection(screen) * glm::vec4(world, 1.f);
    const float ahead = glm::dot(world - transform().position(), transform().forward());
    if (std::abs(clip.w) < 1e-6f) return {0.f, 0.f, ahead};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x + 1.f) * 0.5f * screen.x, (1.f - ndc.y) * 0.5f * screen.y, ahead};
}

Light* Light::main() { return lights().empty() ? nullptr : lights().front(); }
void Light::onEnable() { lights().push_back(this); }
void Light::onDisable() { std::erase(lights(), this); }

}  // namespace engine::render
