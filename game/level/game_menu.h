#pragma once
// GameMenu: the in-level menu, one per level scene. It owns the pause, level-failed, level-complete
// and loading panels, the failure label, the pause button of the vehicle package's control canvas
// and the control-scheme buttons. The cargo watch and the goal report failure and completion
// through GameMenu::Instance(); leaving (menu, next, restart) hides the banner, asks for an
// interstitial, shows the loading panel for one second of real time and then loads a scene.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui
namespace vehicle {
struct VehicleSettings;
}

namespace game {

class GameMenu : public engine::Component {
public:
    /// The live in-level menu; set by the creation hook, cleared by the destroy hook.
    static engine::Ref<GameMenu>& Instance();

    engine::Ref<engine::ui::Text> levelInfo;  // written only by the legacy level-name display
    engine::Ref<engine::SceneObject> pausePanel;
    /// The control canvas's "pauseBtn", found at creation.
    engine::Ref<engine::ui::Button> pauseBtn;
    engine::Ref<engine::SceneObject> levelFailedPanel;
    engine::Ref<engine::ui::Text> youFailed;
    engine::Ref<engine::SceneObject> levelCompletePanel;
    engine::Ref<engine::SceneObject> loadingPanel;
    /// True once failure or completion has begun; keeps the pause out.
    bool levelFinished = false;
    /// Control-scheme buttons; the position is the scheme: 0 touch buttons, 1 tilt, 2 steering wheel.
    std::vector<engine::Ref<engine::ui::Button>> controlBtns;
    /// On the level-complete panel: the run's result (crates kept of loaded, time, best time) and
    /// the stars it earned, lit from the first. Optional.
    engine::Ref<engine::ui::Text> completeResult;
    std::vector<engine::Ref<engine::ui::Image>> completeStars;

    /// Colour of the highlighted control-scheme button (105, 210, 43).
    static constexpr engine::Color kHighlight{105.f / 255.f, 210.f / 255.f, 43.f / 255.f, 1.f};
    /// Colours of a lit and an unlit result star.
    static constexpr engine::Color kStarLit{1.f, 0.8f, 0.2f, 1.f};
    static constexpr engine::Color kStarUnlit{1.f, 1.f, 1.f, 0.18f};
    /// Real seconds the loading panel shows before a scene change.
    static constexpr double kLeaveSeconds = 1.0;

    void onCreate() override;
    void onDestroy() override;
    /// Escape (or a controller's Start) pauses the level, and resumes it from the pause panel.
    void onFrame() override;

    // Button handlers, bound in the scene (OnPauseBtn to the control canvas's pause button here).
    void OnPauseBtn();
    void OnResumeBtn();
    void OnMenuBtn();
    void OnNextBtn();
    void OnRestartBtn();

    // Called by the cargo watch and the goal.
    void ShowYouFailed();
    void ShowLevelFailed();
    void ShowLevelComplete();

private:
    vehicle::VehicleSettings& VehicleSettings();
    void HighLightControlBtn(int k);
    void OnClickControl(int k);
    void GoToMainMenu();
    engine::Routine _OnRestartBtn();
    engine::Routine LoadMainMenu();
    engine::Routine LoadNextLevel(std::string name);

    vehicle::VehicleSettings* vehicleSettingsInstance = nullptr;
};

}  // namespace game
