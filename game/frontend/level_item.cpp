#include "game/frontend/level_item.h"

#include "engine/core/engine.h"
#include "game/catalogue/level_table.h"
#include "game/frontend/menu_ui.h"
#include "game/level/level_result.h"

namespace game {

namespace {
void setObjectActive(engine::Component* c, bool on) {
    if (c) c->object().setActive(on);
}
}  // namespace

void LevelItem::SetLevel(int _lv, int level_pass) {
    lv = _lv;
    if (lv > level_pass) {
        setObjectActive(levelName.get(), false);
        setObjectActive(lockImage.get(), true);
        isLock = true;
    } else {
        setObjectActive(lockImage.get(), false);
        menu_ui::setText(levelName, std::to_string(lv + 1));
        setObjectActive(levelName.get(), true);
        isLock = false;
    }
    const int best = isLock ? 0 : bestResult(lv).stars;
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (engine::ui::Image* star = stars[i].get()) {
            star->object().setActive(best > 0);
            star->color = static_cast<int>(i) < best ? kStarLit : kStarUnlit;
        }
}

void LevelItem::OnClickLevel() {
    if (isLock) return;
    startRoutine(LoadLevel(LevelTable::ChooseLevel(lv)));
}

engine::Routine LevelItem::LoadLevel(std::string sceneName) {
    menu_ui::setActive(loadingPanel, true);
    co_await engine::seconds(kLoadDelay);
    // A name the build list does not know has said so in the log; take the loading panel away
    // again rather than leave the player in front of it.
    if (!engine::scenes().loadScene(sceneName)) menu_ui::setActive(loadingPanel, false);
}

}  // namespace game
