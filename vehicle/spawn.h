#pragma once
// Spawning a truck from its template.
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace vehicle {

class VehicleController;

/// How a spawned truck starts. The default is the player's truck, ready to drive.
struct SpawnFlags {
    /// It becomes the player vehicle (the drivers and the chase camera follow it).
    bool registerAsPlayer = true;
    bool controllable = true;
    bool engineRunning = true;
    /// A truck on show: not the player's, not controllable, engine off.
    [[nodiscard]] static constexpr SpawnFlags parked() { return {false, false, false}; }
};

/// Builds the truck template at a world position and rotation (its creation hooks have run and its
/// object stands at that pose when this returns) and sets its flags. Null, with an error line, when
/// the template cannot be built or has no VehicleController. Cost: one template instance (the file
/// is parsed once per content install).
VehicleController* spawn(const engine::TemplateRef& truck, const glm::vec3& position, const glm::quat& rotation,
                         SpawnFlags flags = {});
VehicleController* spawn(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation,
                         SpawnFlags flags = {});

/// Spawns `truck` at this object's pose when it is created, with the given flags: a scene that
/// needs a truck without level code (a demo, a test scene) places one of these.
class VehicleSpawner : public engine::Component {
public:
    engine::TemplateRef truck;
    bool registerAsPlayer = true;
    bool controllable = true;
    bool engineRunning = true;

    void onCreate() override;
    [[nodiscard]] VehicleController* spawned() const;

private:
    engine::Ref<engine::Component> spawned_;
};

}  // namespace vehicle
