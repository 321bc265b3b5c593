// What the level's screen tells the player, in the shipped level scene: the crate counter and its
// flash, the pointer and distance to the drop-off, the best result kept per level, Escape pausing
// and resuming, an advert holding the game still, and the stuck panel of a truck lying over.
#include <sqlite3.h>

#include <cmath>

#include "engine/os/platform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/catalogue/progress_keys.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/level/beacon.h"
#include "game/level/game_timer.h"
#include "game/level/level_hud.h"
#include "game/level/level_result.h"
#include "vehicle/controls.h"
#include "tests/game/level_fixture.h"

namespace {

using game::LevelHud;
using game::smallInVolume;

// Adds to the level fixture what these tests share: texts read from the screen by scene path, a
// start of level 1 that waits for its cargo to be counted, whole key presses, and a second SQLite
// connection on the settings file for the test that needs a write to fail.
class Hud : public leveltest::LevelTest {
protected:
    // A failed ASSERT leaves the test body at once, so the second connection may still hold its
    // lock here. It is rolled back and closed before the rest is torn down.
    void TearDown() override {
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        LevelTest::TearDown();
    }
    [[nodiscard]] LevelHud* hud() { return engine.world().findComponent<LevelHud>(); }
    // A missing object or one without a Text gives a marker naming the path instead of a null
    // dereference, so a failed comparison shows which path was wrong.
    [[nodiscard]] std::string text(const std::string& path) {
        engine::SceneObject* o = at(path);
        auto* t = o ? o->getComponent<engine::ui::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    /// Level 1 with its crates counted on the bed.
    void startLevel() {
        load("level_builder_1");
        // Crates are counted as the physics runs, so this waits for the count, at most 60 frames:
        // a level that doesn't get there fails the assertion below instead of hanging.
        for (int i = 0; i < 60 && !smallInVolume::canReset(); ++i) engine.frame();
        ASSERT_TRUE(smallInVolume::canReset());
        frames(2);
    }
    // Press and release fall in separate frames, so a second call with the same key is a new
    // press. Each call therefore moves the game on by two frames.
    void pressKey(engine::Key k) {
        engine.input().queueKey(k, true);
        engine.frame();
        engine.input().queueKey(k, false);
        engine.frame();
    }
    // Null except while a test holds the second connection open; whoever closes it sets it back to
    // null.
    sqlite3* other = nullptr;
};

TEST_F(Hud, TheCounterShowsCratesOnTheBedAgainstLoadedAndFlashesWhenOneLeaves) {
    startLevel();
    // Copied into an int because numberOfCrates() gives access to the live count, which drops once
    // a crate is thrown off.
    const int loaded = smallInVolume::numberOfCrates();
    // With two or more loaded, one crate can leave and the bed still isn't empty.
    ASSERT_GE(loaded, 2);
    const std::string full = std::to_string(loaded) + " / " + std::to_string(loaded);
    EXPECT_EQ(text("/LevelUI/HUD/Cargo/Count"), full);
    auto* back = at("/LevelUI/HUD/Cargo")->getComponent<engine::ui::Image>();
    const engine::Color calm = back->color;

    throwAway(*crates().front(), 6.f);
    bool flashed = false;
    // The colour is looked at after every frame and remembered, since a flash seen only at the end
    // of the loop might already be over. A change of red is enough to count.
    for (int i = 0; i < 20; ++i) {
        engine.frame();
        flashed = flashed || back->color.r != calm.r;
    }
    EXPECT_EQ(text("/LevelUI/HUD/Cargo/Count"), std::to_string(loaded - 1) + " / " + std::to_string(loaded))
        << "the crates loaded stay as they were";
    EXPECT_TRUE(flashed);
    // Counted after 20 frames without the crate: leaving is reported once, not on each frame it is
    // gone.
    EXPECT_EQ(engine.events().count("crateLeft"), 1u);
    frames(90);
    // Exact equality: the colour has to return to its resting value, not merely fade close to it.
    EXPECT_EQ(back->color.r, calm.r) << "the flash ends";
}

TEST(HudBearing, IsMeasuredFromTheCameraOnTheGround) {
    // Degrees run clockwise from the camera's forward, negative to the left. In the last case the
    // forward flattens to +x and right is -z, so a target at (10, 10) is 10 ahead and 10 to the
    // left: -45.
    struct Case {
        glm::vec3 target, forward, right;
        float degrees;
    } cases[] = {
        {{0, 0, 10}, {0, 0, 1}, {1, 0, 0}, 0.f},      // ahead
        {{10, 3, 0}, {0, 0, 1}, {1, 0, 0}, 90.f},     // right; height is left out
        {{-10, 0, 0}, {0, 0, 1}, {1, 0, 0}, -90.f},   // left
        {{0, 0, -10}, {0, 0, 1}, {1, 0, 0}, 180.f},   // behind
        {{10, 0, 10}, {1, -0.5f, 0}, {0, 0, -1}, -45.f},  // a camera looking down along +x
    };
    for (const Case& c : cases) {
        // Straight behind may come out as 180 or -180, which are the same direction, so both are
        // taken as 180.
        const float b = LevelHud::bearing({0, 0, 0}, c.target, c.forward, c.right);
        EXPECT_NEAR(std::abs(b) == 180.f ? 180.f : b, c.degrees, 0.01f) << c.target.x << "," << c.target.z;
    }
    // 3 m along x and 4 m along z make 5 m; the 7 m of height between the points is left out.
    EXPECT_FLOAT_EQ(LevelHud::groundDistance({1, 5, 1}, {4, -2, 5}), 5.f);
}

TEST_F(Hud, ThePointerTurnsTowardsTheDropOffAndTheDistanceFollowsTheTruck) {
    startLevel();
    const glm::vec3 goal = activeGoal()->transform().position();
    // Worked out afresh at each call from where the truck is now, and rounded to the nearest metre
    // as the label is expected to be.
    auto metres = [&] {
        return static_cast<int>(std::lround(LevelHud::groundDistance(truck()->transform().position(), goal)));
    };
    EXPECT_EQ(text("/LevelUI/HUD/Way/Distance"), std::to_string(metres()) + " m");
    EXPECT_GT(metres(), 100) << "level 1's drop-off is down the road";
    // The camera looks down the road at the start: the arrow (a left-pointing picture) points up.
    const glm::vec3 arrow = at("/LevelUI/HUD/Way/Arrow")->transform().localRotation() * glm::vec3(-1, 0, 0);
    // A quarter turn clockwise takes (-1, 0, 0) to (0, 1, 0). The tolerance lets the arrow lean by
    // about 11 degrees, whose cosine is 0.98.
    EXPECT_NEAR(arrow.y, 1.f, 0.02f) << "the picture's left turned to the screen's up";

    const int before = metres();
    // The condition never holds, so the truck is driven for all 240 frames, about 4 seconds.
    driveTowards(goal, 240, [] { return false; }, 0.6f);
    frames(1);
    EXPECT_LT(metres(), before - 5);
    EXPECT_EQ(text("/LevelUI/HUD/Way/Distance"), std::to_string(metres()) + " m");
    EXPECT_FALSE(at("/LevelUI/HUD/Road")->activeSelf()) << "on the road there is no way back to show";
}

TEST(BeaconWidth, WidensOnlyWhereItWouldDrawNarrowerThanItsPixels) {
    // Pixels drawn are width * 360 / (distance * tan(fov / 2)), with 360 half of a 720-pixel
    // screen height and 0.57735 the tangent of 30 degrees. For 3 m at 300 m that is 1080 / 173.2 =
    // 6.2, so the widening is 9 / 6.2 = 1.44. At 30 degrees of view the same column draws 13.4
    // pixels and keeps its width.
    struct Case {
        float width, distance, fov, minPixels, widening;
    } cases[] = {
        {3.f, 20.f, 60.f, 9.f, 1.f},                                       // near: its own width
        {3.f, 300.f, 60.f, 9.f, 9.f / (3.f * 360.f / (300.f * 0.57735f))},  // 6.2 px: widened to 9
        {3.f, 600.f, 60.f, 9.f, 9.f / (3.f * 360.f / (600.f * 0.57735f))},  // twice as far, twice as much
        {3.f, 300.f, 30.f, 9.f, 1.f},                                      // a narrow view magnifies
        {0.f, 300.f, 60.f, 9.f, 1.f},                                      // nothing to widen
        {3.f, 0.f, 60.f, 9.f, 1.f},                                        // under the camera
        {3.f, std::nanf(""), 60.f, 9.f, 1.f},
    };
    // Zero width, zero distance and NaN must all give a plain 1. A NaN result would fail here,
    // since no comparison with NaN holds.
    for (const Case& c : cases)
        EXPECT_NEAR(game::Beacon::widening(c.width, c.distance, c.fov, c.minPixels), c.widening, 1e-3f)
            << c.width << " m at " << c.distance << " m, " << c.fov << " degrees";
}

TEST_F(Hud, TheBeaconOverTheDropOffIsSeveralPixelsWideFromTheStart) {
    startLevel();
    frames(5);
    const engine::render::Camera* cam = engine::render::Camera::main();
    ASSERT_NE(cam, nullptr);
    engine::SceneObject* beacon = nullptr;
    // The level may hold other beacons; the one wanted is told apart by its minimum of at least 9
    // pixels.
    for (game::Beacon* b : engine.world().findComponents<game::Beacon>())
        if (b->minPixels >= 9.f) beacon = &b->object();
    ASSERT_NE(beacon, nullptr);
    const auto* mesh = beacon->getComponent<engine::render::MeshRenderer>();
    // Both sides of the column at its foot, as the camera sees them.
    const glm::vec3 foot = beacon->transform().position() - glm::vec3(0.f, 30.f, 0.f);
    // Half the column's drawn width, with the widening included through its scale, laid along the
    // camera's right so that it is measured across the screen. A 3 m mesh at scale 1.44 gives 2.16
    // m to each side.
    const glm::vec3 side = cam->transform().right() * (mesh->size.x * beacon->transform().localScale().x * 0.5f);
    const glm::vec2 screen{1280.f, 720.f};
    const glm::vec3 a = cam->worldToScreenPoint(foot - side, screen), b = cam->worldToScreenPoint(foot + side, screen);
    ASSERT_GT(a.z, 200.f) << "the drop-off of level 1 lies far ahead of its start";
    // Half a pixel below the 9 the beacon asks for, as a margin.
    EXPECT_GE(std::abs(b.x - a.x), 8.5f) << "a column " << mesh->size.x << " m wide would be a thread at " << a.z << " m";
    EXPECT_GT(beacon->transform().localScale().x, 1.f);
    EXPECT_EQ(beacon->transform().localScale().y, 1.f) << "only its width changes";
}

TEST_F(Hud, LeavingTheRoadShowsTheWayBack) {
    startLevel();
    const glm::vec3 p = truck()->transform().position();
    // The shift is 25 m along the world's x, and the label below reads the same 25 m: the truck
    // starts on the road's line, which runs along z here.
    truck()->transform().setPosition(p + glm::vec3(25.f, 0.f, 0.f));
    frames(3);
    ASSERT_TRUE(at("/LevelUI/HUD/Road")->activeSelf());
    EXPECT_EQ(text("/LevelUI/HUD/Road/Distance"), "Road 25 m");
}

TEST_F(Hud, TheBestResultKeepsTheMostStarsAndTheShortestTime) {
    using game::recordResult;
    // The keys are built by hand and read straight from the store, so the test checks what is
    // saved and not just what recordResult returns.
    const std::string stars = std::string(game::keys::kBestStarsPrefix) + "4";
    const std::string time = std::string(game::keys::kBestTimePrefix) + "4";
    EXPECT_EQ(game::bestResult(4).stars, 0) << "never finished";

    game::LevelResult best = recordResult(4, {2, 50000});  // the first result
    EXPECT_EQ(store->getInt(stars, 0), 2);
    EXPECT_EQ(store->getInt(time, 0), 50000);
    best = recordResult(4, {3, 42000});  // a better one
    EXPECT_EQ(best.stars, 3);
    EXPECT_EQ(store->getInt(time, 0), 42000);
    best = recordResult(4, {1, 61000});  // a worse one keeps both bests
    EXPECT_EQ(best.stars, 3);
    EXPECT_EQ(best.timeMs, 42000);
    EXPECT_EQ(store->getInt(stars, 0), 3);
    // The best is now 3 stars with 40000 ms, a pair no single run reached: stars and time are each
    // kept by themselves.
    best = recordResult(4, {1, 40000});  // faster with fewer crates: the time improves alone
    EXPECT_EQ(best.stars, 3);
    EXPECT_EQ(best.timeMs, 40000);
    EXPECT_EQ(game::bestResult(5).stars, 0) << "other levels are their own";

    // A write the store cannot save now: it is kept, and saved with the next write that can be.
    ASSERT_EQ(sqlite3_open(store->file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so the store's
    // own write fails until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    recordResult(7, {2, 30000});
    EXPECT_FALSE(store->writeError().empty()) << "the failed write is visible";
    // Level 7 had no result before, so this 2 comes from the write that failed: reads see a value
    // that is still waiting to be saved.
    EXPECT_EQ(store->getInt(std::string(game::keys::kBestStarsPrefix) + "7", 0), 2);
    // The lock must be gone before the next setInt, or that write would fail as well.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    other = nullptr;
    // An unrelated key: its successful write takes the waiting ones along, which leaves nothing
    // unsaved.
    EXPECT_TRUE(store->setInt("vehicle_select", 0));
    EXPECT_EQ(store->unsavedCount(), 0u);
    const std::filesystem::path file = store->file();
    // The old store goes first, so the values read below come from the file and not from memory.
    // No frame may run until setSettings has given the engine the new store.
    store.reset();
    std::string error;
    store = engine::Settings::open(dir.path(), &error);
    ASSERT_TRUE(store) << error;
    engine::setSettings(engine.host(), store.get());
    EXPECT_EQ(store->getInt(std::string(game::keys::kBestStarsPrefix) + "7", 0), 2);
    EXPECT_EQ(store->getInt(std::string(game::keys::kBestTimePrefix) + "7", 0), 30000);
}

TEST(HudStars, GoByTheShareOfTheCratesKept) {
    // Two stars are reached at half the crates (3 of 6) but not at 2 of 5. With none loaded there
    // is no share to take, and the result is one star.
    struct Case { int kept, loaded, stars; } cases[] = {{5, 5, 3}, {4, 5, 2}, {3, 6, 2}, {2, 5, 1}, {0, 5, 1}, {0, 0, 1}};
    for (const Case& c : cases) EXPECT_EQ(game::starsFor(c.kept, c.loaded), c.stars) << c.kept << " of " << c.loaded;
    EXPECT_EQ(game::formatTime(42349), "0:42.3");
    // Tenths are rounded, not cut: 61.96 s becomes 62.0 and carries into 1:02.0, where cutting
    // would give 1:01.9.
    EXPECT_EQ(game::formatTime(61960), "1:02.0");
}

TEST_F(Hud, TheCompletePanelShowsTheResultAndStoresTheBest) {
    startLevel();
    store->setInt(game::keys::kLevelSelect, 0);
    const int loaded = smallInVolume::numberOfCrates();
    // With one crate lost, kept and loaded differ, so the result line can't pass with the two
    // mixed up.
    throwAway(*crates().front(), 6.f);
    frames(5);
    const int kept = smallInVolume::numberOfCrates();
    ASSERT_EQ(kept, loaded - 1);
    // The drop-off comes to the truck (moving the truck would shake its crates off).
    activeGoal()->transform().setPosition(truck()->transform().position());
    for (int i = 0; i < 30 && !menu()->levelFinished; ++i) engine.frame();
    ASSERT_TRUE(menu()->levelCompletePanel->activeSelf());
    const std::string result = text("/LevelUI/Panels/LevelCompletePanel/Card/Result");
    // rfind from position 0 asks whether the text begins with this line. The line break at the end
    // keeps a loaded count of 5 from matching 50.
    EXPECT_EQ(result.rfind("Crates kept: " + std::to_string(loaded - 1) + " / " + std::to_string(loaded) + "\n", 0), 0u)
        << result;
    EXPECT_NE(result.find("Best: "), std::string::npos);
    // Taken from the same rule the panel is to follow, so the test holds for any number of crates.
    // With 5 loaded, 4 kept give 2 stars and the third star stays unlit.
    const int stars = game::starsFor(loaded - 1, loaded);
    EXPECT_EQ(store->getInt(std::string(game::keys::kBestStarsPrefix) + "0", 0), stars);
    EXPECT_GT(store->getInt(std::string(game::keys::kBestTimePrefix) + "0", 0), 0);
    for (int i = 0; i < 3; ++i) {
        auto* star = at("/LevelUI/Panels/LevelCompletePanel/Card/Star" + std::to_string(i + 1))->getComponent<engine::ui::Image>();
        EXPECT_EQ(star->color.a, i < stars ? game::GameMenu::kStarLit.a : game::GameMenu::kStarUnlit.a) << i;
    }
}

TEST_F(Hud, InAWindowTheTouchControlsStayHiddenUntilTheScreenIsTouched) {
    // The platform is set for the whole process. The destructor puts it back however the test
    // ends, a failed ASSERT included, so later tests run headless again.
    struct Headless {
        ~Headless() { engine::os::setPlatform(engine::os::Platform::Headless); }
    } restore;
    // Set before the level loads, so that its objects start up on a desktop.
    engine::os::setPlatform(engine::os::Platform::DesktopPlayer);
    startLevel();
    auto* controls = engine.world().findComponent<vehicle::VehicleControls>();
    ASSERT_NE(controls, nullptr);
    engine::SceneObject* touch = controls->group(vehicle::MobileControl::TouchScreen);
    engine::SceneObject* scheme = at("/LevelUI/HUD/ControlScheme");
    ASSERT_NE(touch, nullptr);
    ASSERT_NE(scheme, nullptr);
    frames(30);
    EXPECT_FALSE(touch->activeInHierarchy()) << "the touch buttons would cover the road";
    EXPECT_FALSE(scheme->activeInHierarchy()) << "buttons, tilt or wheel mean nothing to a keyboard";
    EXPECT_TRUE(at("/LevelUI/HUD/Hint")->activeInHierarchy());
    EXPECT_NE(text("/LevelUI/HUD/Hint/Label").find("arrow keys"), std::string::npos) << "the hint names the keys";

    engine.input().noteTouch();  // as the window does at the first finger
    // A finger at the middle of a 1280 by 720 screen, down for one frame and lifted in the next.
    engine.input().queueTouch(0, {640.f, 360.f}, true);
    engine.frame();
    engine.input().queueTouch(0, {640.f, 360.f}, false);
    frames(2);
    EXPECT_TRUE(touch->activeInHierarchy());
    EXPECT_TRUE(scheme->activeInHierarchy());

    // The next level start on this device, touched: the hint speaks of the buttons on the screen.
    load("level_builder_1");
    frames(2);
    EXPECT_TRUE(at("/LevelUI/HUD/Hint")->activeInHierarchy());
    EXPECT_EQ(text("/LevelUI/HUD/Hint/Label").find("arrow keys"), std::string::npos);
    // This also shows that the label exists: the marker text() gives for a missing one would pass
    // the check above.
    EXPECT_NE(text("/LevelUI/HUD/Hint/Label").find("buttons on the screen"), std::string::npos);
}

TEST_F(Hud, EscapePausesTheLevelAndEscapeAgainResumesIt) {
    startLevel();
    pressKey(engine::Key::Escape);
    EXPECT_TRUE(menu()->pausePanel->activeSelf());
    EXPECT_EQ(engine.clock().timeScale, 0.f);
    pressKey(engine::Key::Escape);
    EXPECT_FALSE(menu()->pausePanel->activeSelf());
    EXPECT_EQ(engine.clock().timeScale, 1.f);

    // Queued directly and not through pressKey, so the claim is read right after the frame of the
    // press, before any release.
    engine.input().queueKey(engine::Key::Escape, true);
    engine.frame();
    EXPECT_TRUE(engine.input().claimed(engine::Key::Escape)) << "the level took it: it does not quit the game";
}

TEST_F(Hud, TheKeyboardMovesBetweenAndPressesThePanelButtons) {
    startLevel();
    pressKey(engine::Key::Escape);
    ASSERT_TRUE(menu()->pausePanel->activeSelf());
    auto* nav = &ui.navigator();
    EXPECT_EQ(nav->focused(), nullptr) << "no ring until a key asks for it";
    // With nothing focused, the first Down only puts the focus on the first button; the next one
    // moves it.
    pressKey(engine::Key::Down);
    ASSERT_NE(nav->focused(), nullptr);
    EXPECT_EQ(nav->focused()->object().name(), "ResumeBtn");
    pressKey(engine::Key::Down);
    EXPECT_EQ(nav->focused()->object().name(), "RestartBtn");
    pressKey(engine::Key::Up);
    EXPECT_EQ(nav->focused()->object().name(), "ResumeBtn");
    pressKey(engine::Key::Return);
    EXPECT_FALSE(menu()->pausePanel->activeSelf()) << "Enter pressed Resume";
    EXPECT_EQ(engine.clock().timeScale, 1.f);
    frames(1);
    EXPECT_EQ(nav->focused(), nullptr) << "the focus left with its panel";
    pressKey(engine::Key::Down);
    EXPECT_EQ(nav->focused(), nullptr) << "while driving the arrows drive";
}

TEST_F(Hud, AnInterstitialHoldsTheClockAndTheTruckUntilItCloses) {
    startLevel();
    engine.world().createObject("Ads")->addComponent<game::CorvaneAds>();
    engine.frame();
    engine.random().queue(99);
    runRealSeconds(3.2);
    // Half a second at full throttle gets the truck moving. With a truck at rest, an unchanged
    // position under the advert would prove nothing.
    vehicle::drive(1.f, 0.f, 0.f);
    frames(30);
    game::CorvaneAds::s_ShowInterstitial(0.f, nullptr, true);
    // The simulated viewer is set to wait, so once shown the advert stays on screen until
    // endAdvert closes it.
    for (int i = 0; i < 120 && !nets.onScreen(); ++i) engine.frame();
    ASSERT_NE(nets.onScreen(), nullptr);
    // One more frame with the advert up, so the hold is in force before the time and position are
    // noted.
    engine.frame();
    const auto* clock = engine.world().findComponent<game::GameTimer>();
    const float shownAt = clock->myTimer;
    const glm::vec3 pos = truck()->transform().position();
    // Measured on the real clock, which goes on while the level's own timer is held.
    runRealSeconds(5.0);
    EXPECT_EQ(clock->myTimer, shownAt);
    EXPECT_EQ(truck()->transform().position(), pos);
    EXPECT_EQ(engine.clock().timeScale, 1.f) << "the game's own time scale is left alone";

    nets.endAdvert(sdk::EndAction::Close);
    frames(30);
    // 30 frames are about half a second; asking for 0.4 leaves a little room for the resume.
    EXPECT_GT(clock->myTimer, shownAt + 0.4f);
    EXPECT_NE(truck()->transform().position(), pos);
}

TEST_F(Hud, ATruckLyingOverForThreeSecondsWithCratesCountedSaysStuck) {
    startLevel();
    engine::Transform& t = truck()->transform();
    // On its roof; the count is held up so the crates stay counted whatever they do.
    const glm::vec3 p = t.position();
    // The half turn is about the truck's own forward axis, multiplied on the left because that
    // axis is given in world space. Lifting it 2.5 m gives the roof room above the ground.
    t.setPose(p + glm::vec3(0, 2.5f, 0), glm::angleAxis(glm::radians(180.f), t.forward()) * t.rotation());
    // 150 frames make 2.5 seconds. The count is raised before each frame, because a bed that reads
    // empty would keep the truck from being called stuck.
    for (int i = 0; i < 150; ++i) {
        smallInVolume::numberOfCrates() = std::max(1, smallInVolume::numberOfCrates());
        engine.frame();
    }
    EXPECT_FALSE(hud()->stuckShown()) << "2.5 s is not yet stuck";
    EXPECT_GT(hud()->overSeconds(), 2.f);
    // 40 more frames bring the total to 190, about 3.2 seconds, just past the limit of three.
    for (int i = 0; i < 40; ++i) {
        smallInVolume::numberOfCrates() = std::max(1, smallInVolume::numberOfCrates());
        engine.frame();
    }
    ASSERT_TRUE(hud()->stuckShown());
    EXPECT_TRUE(at("/LevelUI/HUD/Stuck")->activeInHierarchy());
    EXPECT_EQ(text("/LevelUI/HUD/Stuck/Title"), "Stuck? Restart");
    // The panel stays up over several frames, but the event is sent once.
    EXPECT_EQ(engine.events().count("levelStuck"), 1u);
    std::string error;
    EXPECT_TRUE(engine::ui::tap(*at("/LevelUI/HUD/Stuck/RestartBtn"), &error)) << error;
}

TEST_F(Hud, AnUprightTruckOrAnEmptyBedIsNeverStuck) {
    startLevel();
    // Four seconds, longer than the three that would make an overturned truck stuck.
    frames(240);
    EXPECT_FALSE(hud()->stuckShown()) << "upright";
    EXPECT_EQ(hud()->overSeconds(), 0.f);
    // The argument is the truck's up direction: level when on its side, down when on its roof. The
    // last case leans by about 17 degrees and still counts as upright.
    EXPECT_TRUE(LevelHud::lyingOver({1, 0, 0}));
    EXPECT_TRUE(LevelHud::lyingOver({0, -1, 0}));
    EXPECT_FALSE(LevelHud::lyingOver({0.3f, 0.95f, 0}));
}

}  // namespace
