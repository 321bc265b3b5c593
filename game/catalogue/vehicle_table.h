#pragma once
// The truck catalogue: truck index -> truck template and price. The menu scene and every level scene
// carry one, listing the same templates in the same order (the index chosen in the showroom is used
// unchanged in the level).
#include <vector>

#include "engine/content/template_ref.h"
#include "engine/core/component.h"

namespace game {

struct VehicleInfoItem {
    /// The truck template; its root object's name is also the truck's ownership key in the store.
    engine::TemplateRef prefab;
    /// Price in coins; never charged for index 0, the free starting truck.
    int price = 0;
};

class VehicleTable : public engine::Component {
public:
    std::vector<VehicleInfoItem> vehicleInfoItems;  // editor-set; position = truck index
};

}  // namespace game
