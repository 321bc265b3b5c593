#pragma once
// BoxCrates: the crate-set chooser, in each truck template. Its crate sets ride on the truck bed and
// are all inactive as authored; in a level scene the start hook switches on the set that the global
// level number picks ("level_select" modulo the number of sets). In the main menu it does nothing,
// so the showroom's trucks stand empty.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class BoxCrates : public engine::Component {
public:
    /// Alternative crate sets, all inactive as authored.
    std::vector<engine::Ref<engine::SceneObject>> boxes;

    void onStart() override;
};

}  // namespace game
