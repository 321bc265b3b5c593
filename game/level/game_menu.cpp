/*
 * Drives a level's pause, failure and completion panels and carries the player out of the level.
 * Button listeners, Escape or Start, and the Show calls from the cargo watch and the goal all
 * change the same few things: the panels, the time scale and levelFinished. A way out asks for an
 * interstitial and starts a routine, which puts up the loading panel, waits in real time and only
 * then loads a scene or retries. The stored level number and the crate counters are shared with
 * other components, so they are changed at fixed points on that path.
 */
#include "game/level/game_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/corvane_ads.h"
#include "game/catalogue/level_table.h"
#include "game/catalogue/progress_keys.h"
#include "game/game_state.h"
#include "game/level/game_timer.h"
#include "game/level/level_result.h"
#include "game/level/level_state.h"
#include "game/level/reset.h"
#include "game/level/small_in_volume.h"
#include "vehicle/controls.h"
#include "vehicle/vehicle_settings.h"

namespace game {

// Hands out the slot itself, not a copy, so that onCreate and onDestroy can assign through it.
engine::Ref<GameMenu>& GameMenu::Instance() { return gameState().gameMenu; }

namespace {

constexpr float kInterstitialDelay = 0.1f;

/// Waits, a frame at a time, until a second of real time has passed: the wait also runs while the
/// time scale is 0 (paused) or frozen (the goal).
auto oneRealSecondFrom(double t0) {
    return engine::until([t0] { return engine::time().realtimeSinceStartup - t0 >= GameMenu::kLeaveSeconds; });
}

}  // namespace

void GameMenu::onCreate() {
    Instance() = this;

    // The package's control canvas is found by what it is, whatever name the scene gave it.
    engine::SceneObject* canvas = nullptr;
    if (auto* controls = engine::world().findComponent<vehicle::VehicleControls>()) canvas = &controls->object();
    engine::SceneObject* pause = canvas ? canvas->findChild("pauseBtn") : nullptr;
    pauseBtn = pause ? pause->getComponent<engine::ui::Button>() : nullptr;
    if (engine::ui::Button* b = pauseBtn.get())
        b->addListener([this] { OnPauseBtn(); });
    else
        engine::logError("GameMenu " + object().path() + ": no vehicle control canvas with a \"pauseBtn\" button in this scene");

    // The index is captured by value, so each listener keeps its own position. An empty entry is
    // passed over without shifting the ones after it.
    for (std::size_t i = 0; i < controlBtns.size(); ++i)
        if (engine::ui::Button* b = controlBtns[i].get())
            b->addListener([this, i] { OnClickControl(static_cast<int>(i)); });

    levelFinished = false;

    // Only the highlight follows the current scheme here; the setting itself changes in
    // OnClickControl alone.
    const vehicle::MobileControl scheme = VehicleSettings().mobileController;
    switch (scheme) {
        case vehicle::MobileControl::TouchScreen: HighLightControlBtn(0); break;
        case vehicle::MobileControl::Tilt: HighLightControlBtn(1); break;
        case vehicle::MobileControl::SteeringWheel: HighLightControlBtn(2); break;
        default:
            engine::logError(std::string("Unsupport mobile control: ") + vehicle::mobileControlName(scheme));
            break;
    }
}

void GameMenu::onFrame() {
    engine::Input& in = engine::input();
    if (!in.keyDown(engine::Key::Escape) && !in.buttonDown(engine::GamepadButton::Start)) return;
    in.claim(engine::Key::Escape);  // in a level Escape never quits the game
    // Once the loading panel shows, a way out is already running, and pausing or resuming now
    // would change the time scale under it.
    if (const engine::SceneObject* loading = loadingPanel.get(); loading && loading->activeSelf()) return;
    engine::SceneObject* panel = pausePanel.get();
    if (panel && panel->activeSelf()) {
        OnResumeBtn();
    } else {
        OnPauseBtn();
    }
}

void GameMenu::onDestroy() {
    // A menu of the next scene may already have taken over.
    if (Instance().get() == this) Instance() = nullptr;
}

vehicle::VehicleSettings& GameMenu::VehicleSettings() {
    // Looked up on first use and kept as a pointer to the shared settings, so a write through the
    // returned reference changes the scheme for everyone who reads them.
    if (!vehicleSettingsInstance) vehicleSettingsInstance = &vehicle::settings();
    return *vehicleSettingsInstance;
}

void GameMenu::HighLightControlBtn(int k) {
    for (std::size_t i = 0; i < controlBtns.size(); ++i) {
        engine::ui::Button* b = controlBtns[i].get();
        engine::ui::Image* img = b ? b->object().getComponent<engine::ui::Image>() : nullptr;
        // Every button is written, which clears the old highlight: with k = 1 and three buttons, 0
        // and 2 turn white and 1 green.
        if (img) img->color = static_cast<int>(i) == k ? kHighlight : engine::Color{1.f, 1.f, 1.f, 1.f};
    }
}

void GameMenu::OnClickControl(int k) {
    HighLightControlBtn(k);
    // The same pairing of position and scheme as the switch in onCreate; change both together.
    if (k == 0) VehicleSettings().mobileController = vehicle::MobileControl::TouchScreen;
    else if (k == 1) VehicleSettings().mobileController = vehicle::MobileControl::Tilt;
    else if (k == 2) VehicleSettings().mobileController = vehicle::MobileControl::SteeringWheel;
}

void GameMenu::OnPauseBtn() {
    engine::SceneObject* panel = pausePanel.get();
    // A finished level must not be paused, because resuming sets the time scale to 1 and would set
    // a stopped or frozen level moving again.
    if (levelFinished || (panel && panel->activeSelf())) return;
    engine::setTimeScale(0.f);
    if (panel) panel->setActive(true);
    CorvaneAds::s_ShowInterstitial(kInterstitialDelay, nullptr, false);
    CorvaneAds::AdsBannerShow(true);
}

void GameMenu::OnResumeBtn() {
    CorvaneAds::AdsBannerShow(false);
    engine::setTimeScale(1.f);
    if (engine::SceneObject* panel = pausePanel.get()) panel->setActive(false);
}

void GameMenu::OnMenuBtn() {
    CorvaneAds::AdsBannerShow(false);
    CorvaneAds::s_ShowInterstitial(kInterstitialDelay, nullptr, false);
    engine::setTimeScale(1.f);
    GoToMainMenu();
}

void GameMenu::GoToMainMenu() {
    engine::setTimeScale(1.f);
    // Cleared before the wait, during which time runs at normal speed: with canReset false,
    // LevelHud::watchStuck counts no further time and hides its panel.
    smallInVolume::numberOfCrates() = 0;
    smallInVolume::canReset() = false;
    startRoutine(LoadMainMenu());
}

void GameMenu::OnNextBtn() {
    CorvaneAds::AdsBannerShow(false);
    CorvaneAds::s_ShowInterstitial(kInterstitialDelay, nullptr, false);
    engine::Settings& store = engine::settings();
    const int s = store.getInt(keys::kLevelSelect, keys::kLevelSelectDefault);
    // Stored before the scene loads, since BoxCrates and LevelHud read this number in their start
    // hooks. From stored level 4, 5 is written and the scene name of level 5 is looked up.
    store.setInt(keys::kLevelSelect, s + 1);
    std::string name = LevelTable::GetLevel(s + 1);
    engine::setTimeScale(1.f);
    startRoutine(LoadNextLevel(std::move(name)));
}

void GameMenu::OnRestartBtn() {
    CorvaneAds::AdsBannerShow(false);
    CorvaneAds::s_ShowInterstitial(kInterstitialDelay, nullptr, false);
    // Unlike the other ways out, this leaves the time scale alone; the routine restores it after
    // its wait.
    startRoutine(_OnRestartBtn());
}

engine::Routine GameMenu::_OnRestartBtn() {
    if (engine::SceneObject* panel = loadingPanel.get()) panel->setActive(true);
    co_await oneRealSecondFrom(engine::time().realtimeSinceStartup);
    // Time runs again only now, so a paused or failed level stands still behind the loading panel.
    engine::setTimeScale(1.f);
    if (Reset* reset = engine::world().findComponent<Reset>())
        reset->RetryLevel();
    else
        engine::logError("GameMenu: this level scene has no Reset component; nothing to restart with");
}

engine::Routine GameMenu::LoadMainMenu() {
    if (engine::SceneObject* panel = loadingPanel.get()) panel->setActive(true);
    co_await oneRealSecondFrom(engine::time().realtimeSinceStartup);
    engine::scenes().loadScene(0);
}

// The name is taken by value because the routine outlives OnNextBtn; a reference to its local
// string would dangle after the first wait.
engine::Routine GameMenu::LoadNextLevel(std::string name) {
    if (engine::SceneObject* panel = loadingPanel.get()) panel->setActive(true);
    co_await oneRealSecondFrom(engine::time().realtimeSinceStartup);
    smallInVolume::numberOfCrates() = 0;
    smallInVolume::canReset() = false;
    engine::audio::setListenerVolume(0.f);  // the next scene's fader brings it back up
    engine::scenes().loadScene(name);
}

// The early stage of a failure: the label appears while time keeps running, and levelFinished
// already shuts out the pause and LevelHud's stuck panel.
void GameMenu::ShowYouFailed() {
    levelFinished = true;
    if (engine::ui::Text* label = youFailed.get(); label && !label->object().activeSelf()) label->object().setActive(true);
}

// The final stage of a failure: the label gives way to the panel and time stops, so what follows
// must run on real time, as the wait in _OnRestartBtn does.
void GameMenu::ShowLevelFailed() {
    levelFinished = true;
    if (engine::ui::Text* label = youFailed.get()) label->object().setActive(false);
    engine::setTimeScale(0.f);
    if (engine::SceneObject* panel = levelFailedPanel.get()) panel->setActive(true);
    noteLevelOutcome(LevelOutcome::Failed);
    engine::events().emit("levelFailed", {{"level", std::int64_t{engine::settings().getInt(keys::kLevelSelect, keys::kLevelSelectDefault)}}});
}

void GameMenu::ShowLevelComplete() {
    engine::Settings& store = engine::settings();
    const int s = store.getInt(keys::kLevelSelect, keys::kLevelSelectDefault);
    // The stored value only ever rises, so replaying an early level loses nothing: finishing level
    // 4 turns 3 into 5 but leaves 8 as it is.
    if (store.getInt(keys::kLevelPass, keys::kLevelPassDefault) < s + 1) store.setInt(keys::kLevelPass, s + 1);
    levelFinished = true;

    const LevelState cargo = levelState();
    const int kept = cargo.cratesKept();
    const int loaded = cargo.cratesLoaded;
    const GameTimer* clock = engine::world().findComponent<GameTimer>();
    // 0 ms is kept for a level without a clock, hence the floor of 1: 83.456 s gives 83456, while
    // 0.0002 s rounds to 0 and is raised to 1.
    LevelResult run{starsFor(kept, loaded), clock ? std::max(1, static_cast<int>(std::lround(clock->myTimer * 1000.0))) : 0};
    const LevelResult best = recordResult(s, run);
    if (engine::ui::Text* label = completeResult.get())
        label->text = "Crates kept: " + std::to_string(kept) + " / " + std::to_string(loaded) +
                      "\nTime: " + formatTime(run.timeMs) + "   Best: " + formatTime(best.timeMs);
    // With 2 stars, positions 0 and 1 are lit and position 2 is dimmed; a list shorter than the
    // star count just shows fewer.
    for (std::size_t i = 0; i < completeStars.size(); ++i)
        if (engine::ui::Image* star = completeStars[i].get()) star->color = static_cast<int>(i) < run.stars ? kStarLit : kStarUnlit;

    // The time scale is not touched here, unlike in ShowLevelFailed.
    if (engine::SceneObject* panel = levelCompletePanel.get()) panel->setActive(true);
    noteLevelOutcome(LevelOutcome::Complete);
    engine::events().emit("levelComplete", {{"level", std::int64_t{s}},
                                            {"kept", std::int64_t{kept}},
                                            {"loaded", std::int64_t{loaded}},
                                            {"stars", std::int64_t{run.stars}},
                                            {"timeMs", std::int64_t{run.timeMs}}});
}

}  // namespace game
