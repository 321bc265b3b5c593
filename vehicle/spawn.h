#pragma once
// Spawning a truck from its template.
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/template_ref.h"

namespace vehicle {

class VehicleController;

/// Builds the truck template at a world position and rotation (its creation hooks have run and its
/// object stands at that pose when this returns) and sets its flags; with `registerAsPlayer` it
/// becomes the player vehicle. Null, with an error line, when the template cannot be built or has
/// no VehicleController. Cost: one template instance (the file is parsed once per content install).
VehicleController* spawn(const engine::TemplateRef& truck, const glm::vec3& position, const glm::quat& rotation,
                         bool registerAsPlayer, bool controllable, bool engineRunning);
VehicleController* spawn(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation,
                         bool registerAsPlayer, bool controllable, bool engineRunning);

}  // namespace vehicle
