/*
 * Two late-frame cameras move their object's Transform around the player vehicle and do nothing
 * while there is none. The driving camera gives way to an active CarSelectionCamera beside it, so
 * the two never fight over the pose. It eases towards a place behind or ahead of the truck, then
 * shortens its line to the truck where static geometry is in the way.
 */
#include "vehicle/vehicle_camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/maths/maths.h"
#include "engine/physics/physics_world.h"
#include "vehicle/player.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

void VehicleCamera::onLateFrame() {
    if (const auto* mode = object().getComponent<CarSelectionCamera>(); mode && mode->isActiveAndEnabled()) return;
    const VehicleController* v = playerVehicle();
    if (!v) return;
    const engine::Transform& t = v->transform();
    const glm::vec3 p = t.position();
    glm::vec3 f = t.forward();
    f.y = 0.f;
    f = glm::length(f) > 1e-3f ? glm::normalize(f) : glm::vec3(0.f, 0.f, 1.f);
    const float dt = engine::time().deltaTime;
    const float speed = v->forwardSpeed();
    // Between the two thresholds the side follows the sign of behind_, so a truck rocking around
    // standstill does not flip the view.
    const float side = speed < -reverseSpeed ? -1.f : speed > forwardSpeed ? 1.f : (behind_ < 0.f ? -1.f : 1.f);
    behind_ += (side - behind_) * (1.f - engine::maths::exp(-swingSharpness * dt));
    // Swing round the truck's side rather than through it: the back vector turns about the vertical.
    const float angle = engine::maths::acos(std::clamp(behind_, -1.f, 1.f));
    const glm::vec3 right{f.z, 0.f, -f.x};
    const glm::vec3 back = f * engine::maths::cos(angle) + right * engine::maths::sin(angle);
    const glm::vec3 place = p - back * distance + glm::vec3(0.f, height, 0.f);
    // The exponential makes the easing independent of frame rate: two half-length frames close the
    // same share of the gap as one whole frame.
    const float k = 1.f - engine::maths::exp(-followSharpness * dt);
    engine::Transform& cam = transform();
    const glm::vec3 look = p + glm::vec3(0.f, lookHeight, 0.f);
    glm::vec3 at = glm::mix(cam.position(), place, k);
    if (engine::physics::PhysicsWorld* world = engine::physics::PhysicsWorld::find()) {
        const glm::vec3 line = at - look;
        const float length = glm::length(line);
        if (length > 1e-3f) {
            const glm::vec3 dir = line / length;
            // The ray runs clearance past the camera to notice a wall just behind it. A hit at 3 m
            // puts the camera at 2.65 m; the inner min stops minDistance from pushing it further
            // out than it was.
            if (const auto hit = world->raycastStatic(look, dir, length + clearance))
                at = look + dir * std::max(hit->distance - clearance, std::min(minDistance, length));
        }
    }
    cam.setPosition(at);
    cam.lookAt(look);
}

void CarSelectionCamera::onEnable() {
    // Start the circle where the camera is now, so enabling it does not jump.
    if (const VehicleController* v = playerVehicle()) {
        const glm::vec3 d = transform().position() - v->transform().position();
        // Inverse of the sin/cos placement in onLateFrame: an offset along +X gives 90 degrees.
        // Straight above the truck there is no bearing, so the old angle stays.
        if (d.x * d.x + d.z * d.z > 1e-4f) angle_ = glm::degrees(engine::maths::atan2(d.x, d.z));
    }
}

void CarSelectionCamera::onLateFrame() {
    const VehicleController* v = playerVehicle();
    if (!v) return;
    angle_ = std::fmod(angle_ + orbitSpeed * engine::time().deltaTime, 360.f);
    const float a = glm::radians(angle_);
    const glm::vec3 p = v->transform().position();
    transform().setPosition(p + glm::vec3(engine::maths::sin(a) * distance, height, engine::maths::cos(a) * distance));
    transform().lookAt(p + glm::vec3(0.f, lookHeight, 0.f));
}

}  // namespace vehicle
