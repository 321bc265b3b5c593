#pragma once
// The level layout asset: authoring data describing where the truck, the goal marker and the crate
// set of each level stand. Nothing reads it at run time (level scenes carry their own placement);
// it is kept so layouts made in the authoring tool load and round-trip.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/template_ref.h"

namespace game {

struct LevelDataItem {
    std::string name;
    glm::vec3 car_pos{0.f}, car_rot{0.f}, car_scale{1.f};
    glm::vec3 target_pos{0.f}, target_rot{0.f}, target_scale{1.f};
    glm::vec3 box_pos{0.f}, box_rot{0.f}, box_scale{1.f};
    engine::TemplateRef box_prefab;
};

struct LevelData {
    std::vector<LevelDataItem> levels;
};

}  // namespace game
