// The in-level menu of the shipped level scene, pressed as a player would (taps on its buttons):
// pause asks for one interstitial however often it is pressed, the three ways out of a level wait a
// second of real time and clear the shared level values, the clock shows "Timer: m:ss", and the
// control-scheme buttons follow the vehicle package's scheme.
#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/end_menu.h"
#include "game/level/game_timer.h"
#include "tests/game/level_fixture.h"

namespace {

using game::smallInVolume;

// Drives the level scene's menu from outside: buttons are found by scene path and pressed, and the
// engine is stepped frame by frame while the tests read the time scale, the panels, the scene
// loads and the stored settings. The crate counts, the reset flag and the local level outlive a
// scene, so some tests dirty them on purpose and expect them cleared, and cases that reload the
// scene call freshCase() first. Delays are measured on the real-time clock, since game time may be
// standing still.
class Menu : public leveltest::LevelTest {
protected:
    /// Presses the button at `path` as a pointer would; the click lands in the next frame.
    void tap(const std::string& path) {
        // A failed ASSERT_ returns from tap() only, not from the test that called it, so the
        // caller's next checks still run and may fail as well.
        engine::SceneObject* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        std::string error;
        ASSERT_TRUE(engine::ui::tap(*o, &error)) << path << ": " << error;
        engine.frame();
    }
    /// Starts the ad service and lets its first loads answer (no banner: its draw fails).
    void startAds() {
        engine.world().createObject("Ads")->addComponent<game::CorvaneAds>();
        engine.frame();
        engine.random().queue(99);
        runRealSeconds(3.2);
    }
    // Gives each value something other than its cleared state (0 or false), so a later check for
    // that state can pass only if something reset it on the way out.
    void dirtySharedValues() {
        smallInVolume::numberOfCrates() = 4;
        smallInVolume::canReset() = true;
        game::scoreKeeper::smallCrateNumber() = 2;
        game::scoreKeeper::largeCrateNumber() = 1;
    }
    static constexpr const char* kPause = "/LevelUI/Controls/pauseBtn";
};

TEST_F(Menu, PausingTwiceAsksForOneInterstitialAndShowsTheBanner) {
    load("level_builder_1");
    startAds();
    const std::size_t before = interstitialShows();
    engine.random().queue(0);  // the interstitial's percentage draw
    // Unlike tap(), no frame is run here, so the checks below see what the press did by itself.
    menu()->pauseBtn->click();
    EXPECT_EQ(engine.clock().timeScale, 0.f);
    EXPECT_TRUE(menu()->pausePanel->activeSelf());
    EXPECT_TRUE(game::CorvaneAds::sbBarStatus()) << "the banner is wanted while paused";
    menu()->pauseBtn->click();  // the panel is up: nothing more
    // Real time, because game time is at 0; it gives a second request from the repeated press half
    // a second to show up in the count.
    runRealSeconds(0.5);
    EXPECT_EQ(interstitialShows(), before + 1);
    EXPECT_EQ(engine.random().queued(), 0u) << "one show attempt drew once";
    EXPECT_EQ(engine.clock().timeScale, 0.f);

    nets.endAdvert(sdk::EndAction::Close);
    frames(2);
    tap("/LevelUI/Panels/PausePanel/Card/ResumeBtn");
    EXPECT_FALSE(menu()->pausePanel->activeSelf());
    EXPECT_EQ(engine.clock().timeScale, 1.f);
    EXPECT_FALSE(game::CorvaneAds::sbBarStatus());
}

TEST_F(Menu, PauseDoesNothingOnceTheLevelIsFailingOrComplete) {
    for (bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "failing" : "complete");
        freshCase();
        load("level_builder_1");
        if (failing) {
            engine::setTimeScale(game::kFrozenTimeScale);
            menu()->ShowYouFailed();
        } else {
            game::endMenu::freezeAll();
            menu()->ShowLevelComplete();
        }
        menu()->pauseBtn->click();
        EXPECT_FALSE(menu()->pausePanel->activeSelf());
        EXPECT_FLOAT_EQ(engine.clock().timeScale, game::kFrozenTimeScale);
    }
}

TEST_F(Menu, RestartFromPauseKeepsTimeStoppedThroughTheSecondThenReloadsTheSameLevel) {
    // Local level 1 rather than 0, so that coming back to the same level can be told from starting
    // over at the first.
    load("level_builder_1", 1);
    frames(5);
    tap(kPause);
    ASSERT_TRUE(menu()->pausePanel->activeSelf());
    dirtySharedValues();
    const int loads = engine.scenes().loadCount();
    tap("/LevelUI/Panels/PausePanel/Card/RestartBtn");
    EXPECT_TRUE(menu()->loadingPanel->activeSelf());
    const double pressed = now();
    // The 2 s limit ends the loop if no load comes; the assertion after it then fails instead of
    // the test hanging. The time scale is checked only before each frame, as it is back at 1 once
    // the scene has loaded.
    while (engine.scenes().loadCount() == loads && now() - pressed < 2.0) {
        EXPECT_EQ(engine.clock().timeScale, 0.f) << "still paused " << now() - pressed << " s after the press";
        engine.frame();
    }
    ASSERT_EQ(engine.scenes().loadCount(), loads + 1);
    EXPECT_GE(now() - pressed, 1.0 - 1e-9) << "a second of real time first";
    // Two frames of slack: at 1/60 s a frame the load must come between 1.0 and about 1.033 s
    // after the press.
    EXPECT_LT(now() - pressed, 1.0 + 2 * engine.config().fixedFrameSeconds);
    EXPECT_EQ(engine.scenes().activeName(), "level_builder_1");
    EXPECT_EQ(engine.clock().timeScale, 1.f);
    EXPECT_EQ(level()->levelSelect, 1) << "the same local level comes back";
    EXPECT_EQ(smallInVolume::numberOfCrates(), 0);
    EXPECT_FALSE(smallInVolume::canReset());
    EXPECT_EQ(game::scoreKeeper::smallCrateNumber(), 0);
    EXPECT_EQ(game::scoreKeeper::largeCrateNumber(), 0);
    EXPECT_FALSE(game::raiseVolume::isUp());
    EXPECT_EQ(engine::audio::listenerVolume(), 0.f) << "the reloaded scene's fader brings it back";
}

TEST_F(Menu, LeavingForTheNextLevelOrTheMenuClearsTheSharedValuesAndLoadsASecondLater) {
    struct Case {
        bool complete;  // from the level-complete panel, else the level-failed one
        const char* button;
        int levelSelect;  // stored before the press
        const char* scene;
        int levelSelectAfter;
        int localLevelAfter;
    };
    // Next stores the old number plus one and looks that up: 0 becomes 1, entry {0, 1}, which is
    // level_builder_1 with local level 1, while 2 becomes 3, beyond the three entries, and ends in
    // the menu scene. The Menu button leaves the stored number as it was.
    const Case cases[] = {
        {true, "NextBtn", 0, "level_builder_1", 1, 1},
        {true, "NextBtn", 2, "Menu", 3, 0},  // past the last level
        {true, "MenuBtn", 1, "Menu", 1, 0},
        {false, "MenuBtn", 0, "Menu", 0, 0},
    };
    for (const Case& c : cases) {
        const std::string path =
            std::string("/LevelUI/Panels/") + (c.complete ? "LevelCompletePanel" : "LevelFailedPanel") + "/Card/" + c.button;
        SCOPED_TRACE(path + " at level " + std::to_string(c.levelSelect));
        freshCase();
        // The level table survives scene loads, so the previous case's table has to be destroyed
        // before this case adds its own.
        engine.world().destroyAll();
        // Three levels in one scene; the table survives the loads as in the game.
        auto* table = engine.world().createObject("Levels")->addComponent<game::LevelTable>();
        table->levelNames = {"level_builder_1"};
        table->items = {{0, 0}, {0, 1}, {0, 2}};
        // Next counts from this stored number, not from the local level given to load(), which is
        // 0 in every case.
        store->setInt("level_select", c.levelSelect);
        load("level_builder_1", 0);
        frames(3);
        if (c.complete) {
            game::endMenu::freezeAll();
            menu()->ShowLevelComplete();
        } else {
            menu()->ShowLevelFailed();
        }
        dirtySharedValues();
        const int loads = engine.scenes().loadCount();
        tap(path);
        EXPECT_EQ(store->getInt("level_select", -1), c.levelSelectAfter) << "written before the load";
        // Time runs during this wait, whereas Restart from the pause panel holds it at 0 until the
        // load.
        EXPECT_EQ(engine.clock().timeScale, 1.f);
        EXPECT_TRUE(menu()->loadingPanel->activeSelf());
        const double pressed = now();
        while (engine.scenes().loadCount() == loads && now() - pressed < 2.0) engine.frame();
        ASSERT_EQ(engine.scenes().loadCount(), loads + 1);
        EXPECT_GE(now() - pressed, 1.0 - 1e-9);
        EXPECT_EQ(engine.scenes().activeName(), c.scene);
        EXPECT_EQ(game::LevelTable::LocalLevel(), c.localLevelAfter);
        EXPECT_EQ(smallInVolume::numberOfCrates(), 0);
        EXPECT_FALSE(smallInVolume::canReset());
    }
}

TEST_F(Menu, CratesLostWhileTheLevelWaitsToLeaveForTheMenuDoNotCountAgainstTheNextLevel) {
    // Menu from the pause panel sets time running at once, so crates can still fall off the bed
    // during the second's wait, pushing the shared count below zero. The level played next
    // counts its own crates all the same.
    auto* table = engine.world().createObject("Levels")->addComponent<game::LevelTable>();
    table->levelNames = {"level_builder_1"};
    table->items = {{0, 0}};
    store->setInt("level_select", 0);
    load("level_builder_1");
    frames(30);
    const int full = smallInVolume::numberOfCrates();
    ASSERT_GT(full, 0);
    tap(kPause);
    tap("/LevelUI/Panels/PausePanel/Card/MenuBtn");
    float side = 6.f;
    // The Menu press has set the count to 0, so each crate that now leaves takes it one lower:
    // three crates would end at -3. The side value grows before each call, giving 7.5, 9, 10.5 and
    // so on, so no two crates share a place.
    for (engine::SceneObject* crate : crates()) throwAway(*crate, side += 1.5f);
    const int loads = engine.scenes().loadCount();
    int lowest = smallInVolume::numberOfCrates();
    for (int i = 0; i < 120 && engine.scenes().loadCount() == loads; ++i) {
        engine.frame();
        // Read only while the old scene is still up, since the count after the load no longer
        // belongs to these crates. The 120 frames are 2 s, twice the wait.
        if (engine.scenes().loadCount() == loads) lowest = std::min(lowest, smallInVolume::numberOfCrates());
    }
    ASSERT_EQ(engine.scenes().activeName(), "Menu");
    EXPECT_EQ(lowest, -full) << "every crate left the bed during the wait";

    // Level 1 again, as its level button starts it.
    ASSERT_TRUE(engine.scenes().loadScene(game::LevelTable::GetLevel(0)));
    engine.frame();
    ASSERT_EQ(engine.scenes().activeName(), "level_builder_1");
    // Crates are counted in by the physics, so one step has to run before the count can be read.
    runUntilStep(physics.stepCount() + 1);
    EXPECT_EQ(smallInVolume::numberOfCrates(), full) << "the next level counts its own crates only";
    EXPECT_TRUE(smallInVolume::canReset());
    const std::size_t failed = engine.events().count("levelFailed");
    frames(120);
    EXPECT_FALSE(menu()->levelFinished) << "no countdown: the crates are all on the bed";
    EXPECT_EQ(engine.events().count("levelFailed"), failed);
}

TEST_F(Menu, TheLevelClockShowsMinutesAndSecondsRoundedHalfToEven) {
    struct Case {
        float seconds;
        int rounded;
        const char* text;
    };
    // Ties go to the even second: 2.5 gives 2 but 3.5 gives 4. The rounded number is then split,
    // 75 into 1:15, and 3600 into 60 minutes, which wrap to 0.
    const Case cases[] = {
        {0.f, 0, "Timer: 0:00"},        {2.5f, 2, "Timer: 0:02"},     {3.5f, 4, "Timer: 0:04"},
        {9.49f, 9, "Timer: 0:09"},      {75.4f, 75, "Timer: 1:15"},   {600.f, 600, "Timer: 10:00"},
        {3599.4f, 3599, "Timer: 59:59"}, {3599.6f, 3600, "Timer: 0:00"},  // hours are not shown
    };
    load("level_builder_1");
    auto* clock = engine.world().findComponent<game::GameTimer>();
    ASSERT_NE(clock, nullptr);
    auto* label = clock->object().getComponent<engine::ui::Text>();
    engine::setTimeScale(0.f);  // the clock stands still while the cases set it
    for (const Case& c : cases) {
        clock->myTimer = c.seconds;
        engine.frame();
        EXPECT_EQ(clock->currentSeconds, c.rounded) << c.seconds;
        EXPECT_EQ(label->text, c.text) << c.seconds;
    }
    engine::setTimeScale(1.f);
    clock->myTimer = 0.f;
    frames(100);
    EXPECT_NEAR(clock->myTimer, 100.f / 60.f, 1e-3f) << "game seconds at time scale 1";
    // 100 frames at 1/60 s are about 1.67 s, which rounds to 2.
    EXPECT_EQ(label->text, "Timer: 0:02");
}

TEST_F(Menu, TheControlSchemeButtonsFollowThePackageScheme) {
    struct Case {
        vehicle::MobileControl scheme;
        int highlighted;  // -1: none
    };
    const engine::Color white{1, 1, 1, 1};
    for (const Case& c : {Case{vehicle::MobileControl::TouchScreen, 0}, Case{vehicle::MobileControl::Tilt, 1},
                          Case{vehicle::MobileControl::SteeringWheel, 2}, Case{vehicle::MobileControl::Joystick, -1}}) {
        SCOPED_TRACE(vehicle::mobileControlName(c.scheme));
        freshCase();
        engine::log().clear();
        vehicle::settings().mobileController = c.scheme;
        load("level_builder_1");
        ASSERT_EQ(menu()->controlBtns.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const engine::Color got = menu()->controlBtns[static_cast<std::size_t>(i)]->object().getComponent<engine::ui::Image>()->color;
            // For Joystick the index is -1, which equals no i, so all three buttons must be white.
            EXPECT_EQ(got, i == c.highlighted ? game::GameMenu::kHighlight : white) << "button " << i;
        }
        bool logged = false;
        for (const auto& l : engine::log().lines())
            logged = logged || (l.level == engine::LogLevel::Error && l.text == "Unsupport mobile control: Joystick");
        EXPECT_EQ(logged, c.highlighted < 0);
    }
    // A press switches the scheme and the highlight; nothing is stored.
    tap("/LevelUI/HUD/ControlScheme/WheelBtn");
    // The Joystick scene is still up, so the press goes from no highlight at all to button 2.
    EXPECT_EQ(vehicle::settings().mobileController, vehicle::MobileControl::SteeringWheel);
    EXPECT_EQ(menu()->controlBtns[2]->object().getComponent<engine::ui::Image>()->color, game::GameMenu::kHighlight);
    EXPECT_EQ(menu()->controlBtns[0]->object().getComponent<engine::ui::Image>()->color, white);
    EXPECT_FALSE(store->hasKey("mobileController"));
}

}  // namespace
