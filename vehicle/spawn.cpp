/*
 * Creates vehicles from content templates, either by direct call or through a VehicleSpawner
 * placed in a scene. Both spawn overloads instantiate the template and pass the root to finish,
 * which checks it, applies the flags and may make it the player; failure gives null.
 */
#include "vehicle/spawn.h"

#include <string>

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "vehicle/player.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

namespace {
VehicleController* finish(engine::SceneObject* root, std::string_view name, SpawnFlags flags) {
    if (!root) return nullptr;  // instantiate has said why
    auto* v = root->getComponentInChildren<VehicleController>(true);
    if (!v) {
        engine::logError("vehicle: template '" + std::string(name) + "' has no VehicleController");
        // Removes the whole instance, so a failed spawn leaves no stray object behind.
        engine::world().destroy(root);
        return nullptr;
    }
    // The flags replace whatever the template set for these two members.
    v->controllable = flags.controllable;
    v->engineRunning = flags.engineRunning;
    if (flags.registerAsPlayer) setPlayerVehicle(v);
    return v;
}
}  // namespace

VehicleController* spawn(const engine::TemplateRef& truck, const glm::vec3& position, const glm::quat& rotation,
                         SpawnFlags flags) {
    return finish(engine::content::instantiate(truck, position, rotation), truck.name, flags);
}

VehicleController* spawn(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation,
                         SpawnFlags flags) {
    return finish(engine::content::instantiate(templateName, position, rotation), templateName, flags);
}

// The truck takes the spawner's pose once, at creation; moving the spawner later does not move it.
void VehicleSpawner::onCreate() {
    spawned_ = spawn(truck, transform().position(), transform().rotation(),
                     SpawnFlags{registerAsPlayer, controllable, engineRunning});
}

// The cast is valid because onCreate stores only the result of spawn here.
VehicleController* VehicleSpawner::spawned() const { return static_cast<VehicleController*>(spawned_.get()); }

}  // namespace vehicle
