/*
 * Walks a fixed list of scenes and labels each one. The key release and both buttons all end in
 * GoToNextLevel, which looks the active scene up in kChain and loads its successor; LevelDisplay
 * searches the same array to work out its text. SpaceBarContinue also moves the handbrake to
 * another key for as long as it exists, because it takes the space bar for itself.
 */
#include "game/legacy/level_chain.h"

#include <array>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/level/game_menu.h"
#include "game/level/small_in_volume.h"
#include "vehicle/vehicle_settings.h"

namespace game {

namespace {

// The order is the route, and a numbered level's index is the number shown to the player, so
// inserting a scene renumbers those after it.
constexpr std::array<std::string_view, 12> kChain = {
    "final_level_Title", "final_level_01", "final_level_02", "final_level_03", "final_level_04", "final_level_05",
    "final_level_06",    "final_level_07", "final_level_08", "final_level_09", "final_level_10", "final_level_open",
};

/// Space moves on to the next room, so it cannot also be the handbrake there.
constexpr engine::Key kRoomHandbrake = engine::Key::LeftShift;

/// The in-level menu's level label, or null.
engine::ui::Text* levelLabel() {
    GameMenu* menu = GameMenu::Instance().get();
    return menu ? menu->levelInfo.get() : nullptr;
}

}  // namespace

std::optional<std::string_view> SpaceBarContinue::nextScene(std::string_view scene) {
    for (std::size_t i = 0; i + 1 < kChain.size(); ++i)
        if (kChain[i] == scene) return kChain[i + 1];
    return std::nullopt;
}

void SpaceBarContinue::GoToNextLevel() {
    engine::audio::setListenerVolume(0.f);
    const auto next = nextScene(engine::scenes().activeName());
    if (!next) return;
    engine::setTimeScale(1.f);
    // Both values live in the engine-wide game state and outlive a scene load, so the old room's
    // would otherwise still be set when the next one loads.
    smallInVolume::numberOfCrates() = 0;
    smallInVolume::canReset() = false;
    engine::scenes().loadScene(*next);
}

void SpaceBarContinue::onCreate() { vehicle::setHandbrakeKey(kRoomHandbrake); }

void SpaceBarContinue::onDestroy() {
    // Undoes only its own setting: a different key chosen by other code in the meantime is kept.
    if (vehicle::handbrakeKey() == kRoomHandbrake) vehicle::setHandbrakeKey(engine::Key::Space);
}

void SpaceBarContinue::onFrame() {
    if (engine::input().keyUp(engine::Key::Space)) GoToNextLevel();
}

void UIButtonNextRoom::OnClick() { SpaceBarContinue::GoToNextLevel(); }

void MainMenu::OnPlayBtn() { SpaceBarContinue::GoToNextLevel(); }

void LevelDisplay::onStart() {
    timerOff = kShowFrames;
    const std::string& scene = engine::scenes().activeName();
    if (scene == "final_level_Title") currentLevel = " ";
    // The chain's levels sit at positions 1 to 10, and are called by that number.
    std::size_t level = 0;
    // "final_level_03" is at index 3 and gives "Level 3"; the title and the last entry leave level
    // at 0.
    for (std::size_t i = 1; i + 1 < kChain.size(); ++i)
        if (kChain[i] == scene) level = i;
    if (level > 0)
        currentLevel = "Level " + std::to_string(level);
    else if (scene == kChain.back())
        currentLevel = "Congratulations!\nFree Play Unlocked!";
    else
        timerOff = 0;
    engine::ui::Text* label = levelLabel();
    if (!label) {
        engine::logError("LevelDisplay on '" + object().path() + "': the scene has no in-level menu with a level label");
    } else {
        label->text = currentLevel;
        label->object().setActive(true);
    }
    levelDisplay = true;
}

void LevelDisplay::onFrame() {
    // A start of 120 lets 120 frames pass and hides on the 121st; from then on both objects are
    // switched off again every frame.
    if (timerOff > 0) {
        --timerOff;
        return;
    }
    if (engine::SceneObject* o = level1.get()) o->setActive(false);
    if (engine::ui::Text* label = levelLabel()) label->object().setActive(false);
}

}  // namespace game
