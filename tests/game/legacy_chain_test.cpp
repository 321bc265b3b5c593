// The older level chain through the real engine and the shipped scenes: thresholds by scene, the
// level label and its 120 frames, the release of space walking the chain with the shared level
// values cleared and the sound silenced, the next-room and play buttons, and the navigation aids
// pointing at the drop-off.
#include <array>
#include <string>

#include "engine/audio/audio.h"
#include "game/catalogue/level_table.h"
#include "game/legacy/level_chain.h"
#include "game/legacy/navigation.h"
#include "game/legacy/raise_volume.h"
#include "game/legacy/score_keeper.h"
#include "game/level/game_menu.h"
#include "game/level/small_crate_drop_off.h"
#include "game/level/small_in_volume.h"
#include "tests/game/legacy_fixture.h"
#include "vehicle/vehicle.h"

using game::SpaceBarContinue;
using legacytest::LegacyTest;
namespace audio = engine::audio;

namespace {

// Loads the shipped scenes by name, feeds them keys, taps and frames, and checks the scene that
// follows together with the shared crate, sound and time values. This array is the expected
// walking order: tests compare neighbouring entries, and the last one has no successor. Scene
// changes finish at the end of a frame, so the tests run frames before they read the new scene's
// name or objects.
constexpr std::array<const char*, 12> kChain = {
    "final_level_Title", "final_level_01", "final_level_02", "final_level_03", "final_level_04", "final_level_05",
    "final_level_06",    "final_level_07", "final_level_08", "final_level_09", "final_level_10", "final_level_open"};

class Chain : public LegacyTest {
protected:
    // Runs one frame after loading so the start hooks are done; tests that count frames must
    // include it. A failed ASSERT here leaves this helper but not the calling test.
    void load(const char* scene) {
        std::string error;
        ASSERT_TRUE(engine.scenes().loadNow(scene, &error)) << error;
        engine.frame();
    }
    // The press gets a frame of its own, so the release in the second frame follows a key that was
    // already down.
    void releaseSpace() {
        engine.input().queueKey(engine::Key::Space, true);
        engine.frame();
        engine.input().queueKey(engine::Key::Space, false);
        engine.frame();
    }
    [[nodiscard]] const std::string& scene() { return engine.scenes().activeName(); }
    // Null when there is no menu instance or its levelInfo is empty.
    engine::ui::Text* label() { return game::GameMenu::Instance() ? game::GameMenu::Instance()->levelInfo.get() : nullptr; }
};

TEST_F(Chain, EveryChainSceneIsInTheBuildListAfterTheOthers) {
    const auto& list = engine.scenes().buildList();
    ASSERT_EQ(list.front(), "Menu");
    int last = -1;
    for (const char* name : kChain) {
        const int i = engine.scenes().buildIndexOf(name);
        ASSERT_GE(i, 0) << name;
        // Starting from -1, any valid index passes for the first name, and each later one must be
        // higher. Together with the check after the loop, this puts final_level_open in the list's
        // last place.
        EXPECT_GT(i, last) << name << " in chain order";
        last = i;
    }
    EXPECT_EQ(last, static_cast<int>(list.size()) - 1);
}

TEST_F(Chain, NextSceneTable) {
    for (std::size_t i = 0; i + 1 < kChain.size(); ++i) EXPECT_EQ(SpaceBarContinue::nextScene(kChain[i]), kChain[i + 1]);
    // The near misses count here: final_level_1 lacks the zero and final_level_11 is past the last
    // numbered room, so neither may be taken for a chain scene.
    for (const char* none : {"final_level_open", "Menu", "level_builder_1", "final_level_11", "", "final_level_1"})
        EXPECT_EQ(SpaceBarContinue::nextScene(none), std::nullopt) << none;
}

TEST_F(Chain, ThresholdsFollowTheSceneAndStayZeroElsewhere) {
    struct Row {
        const char* scene;
        float first, second, third;
    };
    for (const Row& r : {Row{"final_level_01", 20, 22, 24}, Row{"final_level_02", 22, 25, 28},
                         Row{"final_level_03", 25, 29, 33}, Row{"final_level_04", 34, 40, 46},
                         Row{"final_level_05", 45, 51, 57}, Row{"final_level_06", 54, 62, 70},
                         Row{"final_level_07", 59, 66, 73}, Row{"final_level_08", 69, 78, 87},
                         Row{"final_level_09", 73, 82, 91}, Row{"final_level_10", 110, 120, 130}}) {
        const auto t = game::scoreKeeper::thresholdsFor(r.scene);
        ASSERT_TRUE(t) << r.scene;
        EXPECT_EQ(*t, (std::array<float, 3>{r.first, r.second, r.third})) << r.scene;
        // Exact comparison is fine because these small whole numbers have exact float values: for
        // final_level_04, 40 - 34 and 46 - 40 are both 6.
        EXPECT_EQ((*t)[1] - (*t)[0], (*t)[2] - (*t)[1]) << "evenly spaced: " << r.scene;
    }
    // The same table through a real scene: the keeper placed in it has taken its three values from
    // the scene name by the end of the first frame.
    load("final_level_03");
    auto* keeper = engine.world().findComponent<game::scoreKeeper>();
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->firstTimer, 25.f);
    EXPECT_EQ(keeper->secondTimer, 29.f);
    EXPECT_EQ(keeper->thirdTimer, 33.f);

    for (const char* other : {"final_level_open", "Yard"}) {
        load(other);
        // The checks read this added keeper, whose start hook runs in the next frame and finds no
        // thresholds for the scene.
        auto* k = engine.world().createObject("Keeper")->addComponent<game::scoreKeeper>();
        engine.frame();
        EXPECT_EQ(k->firstTimer, 0.f) << other;
        EXPECT_EQ(k->thirdTimer, 0.f) << other;
    }
}

TEST_F(Chain, TheLevelLabelShowsForOneHundredTwentyFrames) {
    load("final_level_05");  // one frame run: the start hooks
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(label()->text, "Level 5");
    engine::SceneObject* banner = engine.world().findPath("/LegacyHUD/LevelBanner");
    ASSERT_NE(banner, nullptr);
    // The frame inside load was the first, so 119 more make 120 with the label still up; the 121st
    // hides it.
    frames(119);
    EXPECT_TRUE(label()->object().activeSelf()) << "120 frames of it";
    EXPECT_TRUE(banner->activeSelf());
    engine.frame();
    EXPECT_FALSE(label()->object().activeSelf());
    EXPECT_FALSE(banner->activeSelf());
    // Showing the label by hand tells a hide repeated on each frame from one done a single time.
    label()->object().setActive(true);
    engine.frame();
    EXPECT_FALSE(label()->object().activeSelf()) << "kept hidden on every later frame";

    load("final_level_open");
    EXPECT_EQ(label()->text, "Congratulations!\nFree Play Unlocked!");
    EXPECT_TRUE(label()->object().activeSelf());
}

TEST_F(Chain, OutsideTheLevelsTheLabelIsHiddenOnTheFirstFrame) {
    load("final_level_Title");
    // The title carries no in-level menu; one made here takes the label the display writes.
    auto* menuObject = engine.world().createObject("Menu");
    auto* text = engine.world().createObject("LevelName", menuObject)->addComponent<engine::ui::Text>();
    // levelInfo is filled in before the component joins its object, so the menu already has its
    // label when the display first writes to it.
    auto made = engine::makeComponent<game::GameMenu>();
    made->levelInfo = text;
    menuObject->addComponent(std::move(made));
    auto* display = engine.world().createObject("Display")->addComponent<game::LevelDisplay>();
    engine.frame();
    EXPECT_EQ(display->currentLevel, " ");
    EXPECT_EQ(text->text, " ");
    EXPECT_EQ(display->timerOff, 0);
    EXPECT_FALSE(text->object().activeSelf()) << "shown by the start hook, hidden by the first frame hook";
}

TEST_F(Chain, ReleasingSpaceWalksTheChainWithTheSharedValuesCleared) {
    for (std::size_t i = 0; i + 1 < kChain.size(); ++i) {
        load(kChain[i]);
        // These values are deliberately not the cleared ones, so the checks below can tell a reset
        // from a value that was never touched.
        game::smallInVolume::numberOfCrates() = 3;
        game::smallInVolume::canReset() = true;
        game::scoreKeeper::smallCrateNumber() = 2;
        // A nearly frozen clock must not stop the key from working, and the step has to bring the
        // scale back to 1.
        engine.clock().timeScale = 0.000001f;
        audio::setListenerVolume(0.7f);
        engine.input().queueKey(engine::Key::Space, true);
        frames(20);
        EXPECT_EQ(scene(), kChain[i]) << "holding space does not advance";
        engine.input().queueKey(engine::Key::Space, false);
        engine.frame();  // the release; the next scene loads at the end of this frame
        EXPECT_EQ(scene(), kChain[i + 1]);
        EXPECT_EQ(engine.clock().timeScale, 1.f);
        EXPECT_EQ(game::smallInVolume::numberOfCrates(), 0);
        EXPECT_FALSE(game::smallInVolume::canReset());
        EXPECT_EQ(game::scoreKeeper::smallCrateNumber(), 2) << "the score counters stay";
        // Read straight after the scene change, before the new scene has run a frame. The next
        // frame's fader step then takes 0 to 0.01.
        EXPECT_EQ(audio::listenerVolume(), 0.f) << "the next scene starts silent";
        engine.frame();
        EXPECT_NEAR(audio::listenerVolume(), 0.01f, 1e-6f) << kChain[i + 1] << " fades its sound in";
    }
}

TEST_F(Chain, AtTheEndAndOutsideTheChainSpaceOnlySilences) {
    for (const char* s : {"final_level_open", "Yard"}) {
        load(s);
        // Adds a handler just where the scene has none, so that one release is not handled twice.
        if (!engine.world().findComponent<SpaceBarContinue>())
            engine.world().createObject("Space")->addComponent<SpaceBarContinue>();
        frames(10);  // the crates have settled in the bed and been counted
        game::smallInVolume::canReset() = true;
        // Taken after the settling frames, since the physics may still change the count until
        // then.
        const int crates = game::smallInVolume::numberOfCrates();
        engine.clock().timeScale = 0.5f;
        audio::setListenerVolume(0.7f);
        // The scene name would look the same after a reload of the same scene; the load count
        // would not.
        const int loads = engine.scenes().loadCount();
        releaseSpace();
        EXPECT_EQ(scene(), s);
        EXPECT_EQ(engine.scenes().loadCount(), loads) << s;
        EXPECT_EQ(game::smallInVolume::numberOfCrates(), crates) << s;
        EXPECT_TRUE(game::smallInVolume::canReset());
        EXPECT_EQ(engine.clock().timeScale, 0.5f);
        // Allows for two fader steps of 0.01 after the silencing, still far below the 0.7 set
        // before.
        EXPECT_LE(audio::listenerVolume(), 0.02f) << s << ": silenced (a fader may have begun again)";
    }
}

TEST_F(Chain, EveryScenesSoundComesBackAfterTheSilentSceneChange) {
    // Scene changes set the volume to 0; one fader per scene brings it back at 0.01 a frame.
    for (const char* s : {"Menu", "level_builder_1", "level_builder_2", "final_level_Title", "final_level_01",
                          "final_level_10", "final_level_open"}) {
        load(s);
        // The count must be exactly one: two faders would both step the shared volume, and it
        // would rise by 0.02 a frame.
        EXPECT_EQ(engine.world().findComponents<game::raiseVolume>().size(), 1u) << s;
        audio::setListenerVolume(0.f);
        frames(10);
        EXPECT_NEAR(audio::listenerVolume(), 0.1f, 1e-4f) << s;
    }
}

TEST_F(Chain, ThePlayAndNextRoomButtonsTakeTheSameStep) {
    load("final_level_Title");
    std::string error;
    ASSERT_TRUE(engine::ui::tap(*engine.world().findPath("/TitleCanvas/PlayBtn"), &error)) << error;
    // Gives the tap time to take effect and the scene change time to finish before the name is
    // read.
    frames(2);
    EXPECT_EQ(scene(), "final_level_01");
    frames(2);
    ASSERT_TRUE(engine::ui::tap(*engine.world().findPath("/LegacyHUD/NextRoom"), &error)) << error;
    frames(2);
    EXPECT_EQ(scene(), "final_level_02");
}

TEST_F(Chain, TheArrowAndTheCompassGuideTowardsTheDropOff) {
    load("final_level_04");
    frames(5);
    auto* goal = engine.world().findComponent<game::SmallCrateDropOff>();
    ASSERT_NE(goal, nullptr);
    auto* arrow = engine.world().findComponent<game::wayPointArrow>();
    ASSERT_NE(arrow, nullptr);
    // The test never sets a target, so the arrow has found the goal by itself.
    EXPECT_EQ(arrow->target.get(), &goal->object());
    const glm::vec3 to = glm::normalize(goal->transform().position() - arrow->transform().position());
    // Both vectors have length 1, so a dot product of 1 means the same direction. It is the
    // arrow's up axis that points at the goal, not its forward axis.
    EXPECT_NEAR(glm::dot(arrow->transform().up(), to), 1.f, 1e-3f);
    EXPECT_NE(ui.gui().find("Heading"), nullptr) << "the compass letters' box";
    int strips = 0;
    // The immediate-mode record lists what was drawn, so counting texture calls with this image
    // name counts the strips on screen.
    for (const engine::Gui::Call& c : ui.gui().recorded())
        if (c.kind == engine::Gui::Kind::Texture && c.text == "legacy/compass_strip.png") ++strips;
    EXPECT_EQ(strips, 2);
}

// Space leaves a room, so in the rooms it never brakes: the handbrake is the left shift key there,
// and space again once the rooms are left.
TEST_F(Chain, InTheRoomsNoKeyBothBrakesAndLeavesTheRoom) {
    load("final_level_01");
    frames(5);
    vehicle::VehicleController* truck = vehicle::playerVehicle();
    ASSERT_NE(truck, nullptr);
    engine.input().queueKey(engine::Key::Space, true);
    frames(3);
    EXPECT_FALSE(truck->control.handbrake) << "space is the room key";
    engine.input().queueKey(engine::Key::LeftShift, true);
    frames(3);
    EXPECT_TRUE(truck->control.handbrake) << "left shift brakes";
    // Both keys go up in the same frame, and the release of space still loads the next room by the
    // end of it.
    engine.input().queueKey(engine::Key::LeftShift, false);
    engine.input().queueKey(engine::Key::Space, false);
    engine.frame();
    EXPECT_EQ(scene(), "final_level_02") << "letting go of space still moves on";

    load("Yard");
    frames(2);
    EXPECT_EQ(vehicle::handbrakeKey(), engine::Key::Space) << "outside the rooms space brakes again";
}

// The compass box's title sits above the letters, not on them; and neither compass is drawn over a
// panel that covers the screen (they are drawn after every canvas).
TEST_F(Chain, TheCompassesKeepClearOfTheirTitleAndOfPanelsOverTheScreen) {
    load("final_level_04");
    frames(3);
    // Goes through the record afresh on each call, so it can be used again after the panel is
    // shown or hidden.
    auto strips = [&] {
        int n = 0;
        for (const engine::Gui::Call& c : ui.gui().recorded())
            n += c.kind == engine::Gui::Kind::Texture && c.text == "legacy/compass_strip.png";
        return n;
    };
    const engine::Gui::Call* heading = ui.gui().find("Heading");
    ASSERT_NE(heading, nullptr);
    const engine::Gui::Call* letter = nullptr;
    // Which letters are in view depends on the heading, so the first one found will do.
    for (const char* l : {"N", "E", "S", "W"})
        if (!letter) letter = ui.gui().find(l);
    ASSERT_NE(letter, nullptr);
    // Screen y grows downwards: the title's top plus its font size must not pass the letter's top.
    // Both pointers lead into the record, so they are compared before another frame is run.
    EXPECT_LE(heading->rect.y + heading->fontSize, letter->rect.y) << "the title's line ends above the letters";
    EXPECT_EQ(strips(), 2);

    game::GameMenu* menu = game::GameMenu::Instance().get();
    ASSERT_NE(menu, nullptr);
    // The panel is switched on directly, so the compasses have to react to the panel itself and
    // not to a pause command.
    menu->pausePanel->setActive(true);
    frames(1);
    EXPECT_EQ(ui.gui().find("Heading"), nullptr) << "hidden under the pause panel";
    EXPECT_EQ(strips(), 0);
    menu->pausePanel->setActive(false);
    frames(1);
    EXPECT_NE(ui.gui().find("Heading"), nullptr) << "back once the panel has gone";
}

TEST_F(Chain, AnArrowWithNoGoalInTheSceneSaysSoOnce) {
    load("Yard");
    auto* arrow = engine.world().createObject("Arrow")->addComponent<game::wayPointArrow>();
    frames(5);
    int said = 0;
    // Each matching line adds 1. After five frames the total must still be 1, so the message is
    // not repeated on each frame.
    for (const auto& line : engine::log().lines()) said += line.text == "SmallCrateDropOff target missing!!!";
    EXPECT_EQ(said, 1);
    // glm::quat takes w first, so this is the identity: without a goal the arrow stays unturned.
    EXPECT_EQ(arrow->transform().rotation(), glm::quat(1, 0, 0, 0));
}

}  // namespace
