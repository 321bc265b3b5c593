#include "game/level/box_crates.h"

#include "engine/core/engine.h"
#include "engine/store/settings.h"
#include "game/catalogue/progress_keys.h"

namespace game {

void BoxCrates::onStart() {
    if (engine::scenes().activeIndex() == 0 || boxes.empty()) return;
    const int n = static_cast<int>(boxes.size());
    const int s = engine::settings().getInt(keys::kLevelSelect, keys::kLevelSelectDefault);
    // A stored value below 0 (a store edited by hand) still picks a set instead of reading outside.
    engine::SceneObject* set = boxes[static_cast<std::size_t>(((s % n) + n) % n)].get();
    if (!set) return;
    set->setActive(true);
    // Each crate is a body of its own from now on: it leaves the truck's tree (keeping its place on
    // the bed), so the truck's movement is not read as moving the crates by hand.
    set->setParent(nullptr, true);
}

}  // namespace game
