#pragma once
// The level catalogue: global level number -> scene name and local level. One table lives in the
// main-menu scene and survives every later scene load; copies arriving with later menu loads remove
// themselves.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

/// One level: which scene holds it, and its number inside that scene.
struct LevelTableItem {
    int levelIndex = 0;  // index into LevelTable::levelNames
    int localLevel = 0;  // selects the scene's level entry and road block
};

class LevelTable : public engine::Component {
public:
    /// Scene names; several items may point at the same name. Editor-set.
    std::vector<std::string> levelNames;
    /// One item per level; the position is the global level number. Editor-set.
    std::vector<LevelTableItem> items;

    /// Local level of the level most recently looked up; kept across scene loads.
    static int& LocalLevel();

    /// Scene name for global level `lv`; sets LocalLevel as a side effect. With no table registered:
    /// "level_builder_1" and local level 0. Past the last level: "Menu", LocalLevel unchanged.
    static std::string GetLevel(int lv);
    /// Chooses global level `lv` as its level button does, before the load: notes it as
    /// "level_select" in the settings store and looks it up (setting LocalLevel). Answers the scene
    /// to load. The one way the menu, the automation and the autopilot run start a level.
    static std::string ChooseLevel(int lv);
    /// The global level last chosen ("level_select"; 0 when none was): the one being played.
    [[nodiscard]] static int ChosenLevel();
    /// Number of levels the registered table lists; 0 with no table registered.
    [[nodiscard]] static int LevelCount();
    /// Number of level pages of ten (remainder dropped); 0 with no table registered.
    static int GetPageCount();

    /// Registers the first table and keeps its object across loads; a later copy destroys its object.
    void onCreate() override;

    /// The registered table, or null (tests).
    static LevelTable* instance() { return sIntance().get(); }

    static constexpr int kLevelsPerPage = 10;

private:
    std::string _GetLevel(int lv);
    static engine::Ref<LevelTable>& sIntance();
};

}  // namespace game
