#pragma once
// The older level chain: "final_level_Title", "final_level_01" ... "final_level_10",
// "final_level_open", walked by releasing the space key (SpaceBarContinue) or by two buttons
// (UIButtonNextRoom, MainMenu's play button). LevelDisplay writes the chain level's name into the
// in-level menu's level label and hides it after 120 frames; resultsLabels does nothing.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

class LevelDisplay : public engine::Component {
public:
    /// Hidden together with the level label when the countdown ends.
    engine::Ref<engine::SceneObject> level1;
    bool levelDisplay = true;
    /// Frames left before the label is hidden.
    int timerOff = 0;
    /// The text written into the level label.
    std::string currentLevel;

    static constexpr int kShowFrames = 120;

    void onStart() override;
    void onFrame() override;
};

class SpaceBarContinue : public engine::Component {
public:
    /// Releasing space (not pressing it) moves on. While it is in the scene, space does only that:
    /// the truck's handbrake moves to the left shift key, and back to space when it goes.
    void onFrame() override;
    void onCreate() override;
    void onDestroy() override;

    /// Silences the listener, then, in a chain scene with a successor: time scale 1, the cargo
    /// watch's count and armed flag cleared, and the next scene loaded at the end of the frame.
    /// Outside the chain (and in its last scene) it loads nothing.
    static void GoToNextLevel();
    /// The scene after `scene` in the chain; nullopt for the last one and for any other name.
    [[nodiscard]] static std::optional<std::string_view> nextScene(std::string_view scene);
};

class UIButtonNextRoom : public engine::Component {
public:
    void OnClick();
};

class MainMenu : public engine::Component {
public:
    void OnPlayBtn();
};

class resultsLabels : public engine::Component {};

}  // namespace game
