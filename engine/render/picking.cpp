/*
 * Hands the UI system a callback that turns a screen point into the scene object whose collider a
 * ray from the main camera hits, or null.
 */
#include "engine/render/picking.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_system.h"

namespace engine::render {

void installPicking(ui::UiSystem& ui) {
    ui.setColliderPicker([](glm::vec2 at) -> SceneObject* {
        // Looked up at each pick, so the callback holds no pointer to a camera or world between
        // calls.
        const Camera* cam = Camera::main();
        physics::PhysicsWorld* world = physics::PhysicsWorld::find();
        if (!cam || !world) return nullptr;
        const CameraRay ray = cam->screenPointToRay(at, ui::screenSize());
        const auto hit = world->raycast(ray.origin, ray.direction, cam->farClip);
        if (!hit) return nullptr;
        Collider* c = hit->collider.get();
        return c ? &c->object() : nullptr;
    });
}

}  // namespace engine::render
