#pragma once
// LevelItem: one level button of the menu's level pages. Unlocked it shows its level number (the
// global level number plus one); locked, a lock picture. A click on an unlocked button stores the
// level as the one being played, shows the loading panel and loads the level's scene half a second
// (of game time) later. The button's click is bound to OnClickLevel in the scene.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class LevelItem : public engine::Component {
public:
    /// Global level number this button stands for; SetLevel replaces it.
    int lv = 0;
    engine::Ref<engine::ui::Text> levelName;
    engine::Ref<engine::ui::Image> lockImage;
    /// Shown while the level loads.
    engine::Ref<engine::SceneObject> loadingPanel;
    /// True while the button is locked.
    bool isLock = false;
    /// The best result of a finished level: these stars lit from the first (hidden while locked
    /// or never finished). Optional.
    std::vector<engine::Ref<engine::ui::Image>> stars;

    static constexpr engine::Color kStarLit{1.f, 0.84f, 0.25f, 1.f};
    static constexpr engine::Color kStarUnlit{0.f, 0.f, 0.f, 0.25f};
    /// Seconds of game time between the click and the scene load.
    static constexpr float kLoadDelay = 0.5f;

    /// Level `_lv` with the stored progress `level_pass`: locked when `_lv` > `level_pass`.
    void SetLevel(int _lv, int level_pass);
    /// Click handler: ignored while locked.
    void OnClickLevel();
    engine::Routine LoadLevel(std::string sceneName);
};

}  // namespace game
