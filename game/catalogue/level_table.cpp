/*
 * Resolves a global level number to a scene name through the one registered table. The table
 * reference and the local level live in gameState(), not in the component, so the static methods
 * work from any scene. ChooseLevel stores the number and then goes through GetLevel to _GetLevel,
 * which sets LocalLevel only when the lookup succeeds.
 */
#include "game/catalogue/level_table.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings.h"
#include "game/catalogue/progress_keys.h"
#include "game/game_state.h"

namespace game {

int& LevelTable::LocalLevel() { return gameState().localLevel; }
engine::Ref<LevelTable>& LevelTable::sIntance() { return gameState().levelTable; }

void LevelTable::onCreate() {
    if (sIntance()) {
        // The menu scene was loaded again: the first table stays, with its own data.
        engine::world().destroy(&object());
        return;
    }
    sIntance() = this;
    engine::world().keepAcrossLoads(&object());
}

std::string LevelTable::ChooseLevel(int lv) {
    // The number is stored before it is checked, so one without a level is kept too, although the
    // answer is then "Menu".
    engine::settings().setInt(keys::kLevelSelect, lv);
    return GetLevel(lv);
}

int LevelTable::ChosenLevel() { return engine::settings().getInt(keys::kLevelSelect, keys::kLevelSelectDefault); }

int LevelTable::LevelCount() {
    const LevelTable* t = sIntance().get();
    return t ? static_cast<int>(t->items.size()) : 0;
}

std::string LevelTable::GetLevel(int lv) {
    if (LevelTable* t = sIntance().get()) return t->_GetLevel(lv);
    LocalLevel() = 0;
    return "level_builder_1";
}

std::string LevelTable::_GetLevel(int lv) {
    // A negative number has no level either; it goes back to the menu rather than reading outside.
    if (lv < 0 || lv >= static_cast<int>(items.size())) return "Menu";
    const LevelTableItem& item = items[static_cast<std::size_t>(lv)];
    // This test comes before LocalLevel is written, so a bad scene index leaves the previous local
    // level in place.
    if (item.levelIndex < 0 || item.levelIndex >= static_cast<int>(levelNames.size())) {
        engine::logError("LevelTable: level " + std::to_string(lv) + " names scene index " +
                         std::to_string(item.levelIndex) + ", but levelNames has " +
                         std::to_string(levelNames.size()) + " entries");
        return "Menu";
    }
    LocalLevel() = item.localLevel;
    return levelNames[static_cast<std::size_t>(item.levelIndex)];
}

int LevelTable::GetPageCount() {
    // Integer division counts full pages only: 25 levels make 2 pages, and 9 make none.
    if (LevelTable* t = sIntance().get()) return static_cast<int>(t->items.size()) / kLevelsPerPage;
    return 0;
}

}  // namespace game
