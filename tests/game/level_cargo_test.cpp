// The cargo watch and the goal in the shipped level scene, through the real physics: crates placed
// with their lost tags are counted in on the first step, a crate that bounces out and back is
// counted out and in, losing every crate fails the level on the 100th frame of a frozen countdown,
// and reaching the drop-off scores the crates still on board. The level state (game::levelState())
// says the same: crates on the bed and loaded, delivered at this load's goal, and the outcome.
#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "game/level/end_menu.h"
#include "game/level/level_state.h"
#include "tests/game/level_fixture.h"

namespace {

using game::smallInVolume;

class Cargo : public leveltest::LevelTest {
protected:
    /// Loads the first level with crate set `set` on the truck and runs up to the first physics
    /// step; answers the set's crates.
    std::vector<engine::Ref<engine::SceneObject>> loadWithSet(int set) {
        store->setInt("level_select", set);
        load("level_builder_1");
        std::vector<engine::Ref<engine::SceneObject>> out;
        engine::SceneObject* crates = truck() ? truck()->object().findChild("Crates") : nullptr;
        engine::SceneObject* chosen = crates ? crates->findChild("Set" + std::to_string(set)) : nullptr;
        EXPECT_NE(chosen, nullptr) << "the truck carries crate set " << set;
        if (!chosen) return out;
        for (std::size_t i = 0; i < chosen->childCount(); ++i) out.emplace_back(chosen->child(i));
        runUntilStep(physics.stepCount() + 1);
        return out;
    }
};

TEST_F(Cargo, EveryCrateSetIsCountedInOnTheFirstPhysicsStep) {
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE("crate set " + std::to_string(set));
        freshCase();  // as leaving the previous level would
        store->setInt("level_select", set);
        load("level_builder_1");
        engine::SceneObject* chosen = truck()->object().findChild("Crates")->findChild("Set" + std::to_string(set));
        ASSERT_NE(chosen, nullptr);
        ASSERT_GT(chosen->childCount(), 0u);
        std::vector<engine::Ref<engine::SceneObject>> crates;
        for (std::size_t i = 0; i < chosen->childCount(); ++i) {
            engine::SceneObject* c = chosen->child(i);
            EXPECT_TRUE(c->compareTag("sMissing") || c->compareTag("largeMissing")) << "authored lost: " << c->tag();
            crates.emplace_back(c);
        }
        const std::uint64_t first = physics.stepCount() + 1;
        runUntilStep(first - 1);
        EXPECT_EQ(smallInVolume::numberOfCrates(), 0) << "nothing is counted before the first step";
        runUntilStep(first);
        EXPECT_EQ(smallInVolume::numberOfCrates(), static_cast<int>(crates.size()));
        EXPECT_TRUE(smallInVolume::canReset());
        for (const auto& c : crates) {
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->compareTag("smallCrate") || c->compareTag("largeCrate")) << c->path() << " " << c->tag();
        }
        EXPECT_EQ(crates.size(), this->crates().size()) << "only the chosen set is on the truck";
    }
}

TEST_F(Cargo, ACrateThatBouncesOutAndLandsBackIsCountedOutAndIn) {
    const auto crates = loadWithSet(0);
    ASSERT_FALSE(crates.empty());
    frames(40);  // settle on the bed
    const int full = smallInVolume::numberOfCrates();
    ASSERT_EQ(full, static_cast<int>(crates.size()));
    engine::SceneObject* top = crates.front().get();
    for (const auto& c : crates)
        if (c->transform().position().y > top->transform().position().y) top = c.get();
    top->getComponent<engine::physics::Rigidbody>()->setVelocity({0, 7.5f, 0});

    std::vector<std::string> tags{top->tag()};
    std::vector<int> counts{full};
    for (int i = 0; i < 240; ++i) {
        engine.frame();
        if (tags.back() != top->tag()) tags.push_back(top->tag());
        if (counts.back() != smallInVolume::numberOfCrates()) counts.push_back(smallInVolume::numberOfCrates());
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"smallCrate", "sMissing", "smallCrate"}));
    EXPECT_EQ(counts, (std::vector<int>{full, full - 1, full}));
    EXPECT_FALSE(menu()->levelFinished) << "one crate out of several starts no countdown";
    EXPECT_EQ(engine.clock().timeScale, 1.f);
}

TEST_F(Cargo, LosingEveryCrateFailsTheLevelOnTheHundredthFrameOfTheFrozenCountdown) {
    const auto crates = loadWithSet(0);
    frames(30);
    engine::log().clear();
    float side = 6.f;
    for (const auto& c : crates) throwAway(*c, side += 1.5f);

    engine::SceneObject* failedPanel = menu()->levelFailedPanel.get();
    engine::SceneObject* label = &menu()->youFailed->object();
    int frame = 0;
    while (smallInVolume::numberOfCrates() > 0 && frame < 10) {
        engine.frame();
        ++frame;
    }
    ASSERT_EQ(smallInVolume::numberOfCrates(), 0);
    // The frame the last crate left is the countdown's first.
    EXPECT_TRUE(label->activeSelf()) << "the failure label comes up at once";
    EXPECT_TRUE(menu()->levelFinished);
    EXPECT_TRUE(game::levelState().finished);
    EXPECT_EQ(game::levelState().outcome, game::LevelOutcome::Running) << "failing, not failed yet";
    EXPECT_EQ(game::levelState().cratesLoaded, 3);
    EXPECT_FLOAT_EQ(engine.clock().timeScale, game::kFrozenTimeScale);
    EXPECT_TRUE(game::raiseVolume::isUp());
    for (int countdown = 2; countdown <= 100; ++countdown) {
        EXPECT_FALSE(failedPanel->activeSelf()) << "countdown frame " << countdown - 1;
        engine.frame();
    }
    EXPECT_TRUE(failedPanel->activeSelf()) << "the level-failed panel shows on the 100th frame";
    EXPECT_FALSE(label->activeSelf());
    EXPECT_EQ(engine.clock().timeScale, 0.f);
    EXPECT_EQ(engine.events().count("levelFailed"), 1u);
    EXPECT_EQ(game::levelState().outcome, game::LevelOutcome::Failed);
    EXPECT_EQ(game::levelState().cratesDelivered, 0);

    std::vector<std::string> lines;
    for (const auto& l : engine::log().lines())
        if (l.text.rfind("this.alarm1 = ", 0) == 0) lines.push_back(l.text);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front(), "this.alarm1 = 100");
    EXPECT_EQ(lines.back(), "this.alarm1 = 1");

    frames(20);
    EXPECT_EQ(engine.world().findComponent<smallInVolume>()->alarm1, 0) << "and the watch stays done";
    EXPECT_EQ(engine.clock().timeScale, 0.f);
    EXPECT_EQ(engine.events().count("levelFailed"), 1u);
}

TEST_F(Cargo, ReachingTheDropOffWithTwoOfThreeCratesScoresTheTwoAndLeavesTheLostOne) {
    const auto crates = loadWithSet(0);
    ASSERT_EQ(crates.size(), 3u) << "crate set 0 carries three small crates";
    frames(30);
    engine::Ref<engine::SceneObject> lost = crates.front();
    throwAway(*lost, 6.f);
    frames(3);
    ASSERT_EQ(smallInVolume::numberOfCrates(), 2);

    engine::SceneObject* goal = activeGoal();
    ASSERT_NE(goal, nullptr);
    engine::SceneObject* complete = menu()->levelCompletePanel.get();
    driveTowards(goal->transform().position(), 4000, [&] { return complete->activeSelf(); });
    ASSERT_TRUE(complete->activeSelf()) << "the truck reached the drop-off";
    const game::LevelState state = game::levelState();
    EXPECT_EQ(state.outcome, game::LevelOutcome::Complete);
    EXPECT_EQ(state.cratesDelivered, 2);
    EXPECT_EQ(state.cratesOnBed, 2);
    EXPECT_EQ(state.cratesLoaded, 3);
    EXPECT_EQ(state.deliveredSmall, 2);
    EXPECT_EQ(state.deliveredLarge, 0);
    EXPECT_EQ(game::scoreKeeper::smallCrateNumber(), 2);
    EXPECT_EQ(game::scoreKeeper::largeCrateNumber(), 0);
    EXPECT_FLOAT_EQ(engine.clock().timeScale, game::kFrozenTimeScale);
    EXPECT_EQ(store->getInt("level_pass", 0), 1) << "level 0 done opens level 1";
    EXPECT_EQ(engine.events().count("levelComplete"), 1u);
    EXPECT_FALSE(menu()->levelFailedPanel->activeSelf());

    engine.frame();  // the scored crates are destroyed at the end of the frame
    ASSERT_TRUE(lost) << "the lost crate stays in the scene";
    EXPECT_TRUE(lost->compareTag("sMissing"));
    EXPECT_EQ(this->crates().size(), 1u);
    for (const auto& c : crates) {
        if (c == lost) continue;
        EXPECT_FALSE(c) << "a delivered crate is removed";
    }

    // The next load of a level starts running with nothing delivered there, while the score, which
    // only a restart clears, stands.
    load("level_builder_1");
    const game::LevelState next = game::levelState();
    EXPECT_EQ(next.outcome, game::LevelOutcome::Running);
    EXPECT_EQ(next.cratesDelivered, 0);
    EXPECT_EQ(next.deliveredSmall, 2);
}

TEST_F(Cargo, CompletionRaisesTheStoredProgressOnlyUpwards) {
    struct Case {
        int select, pass, after;
    };
    load("level_builder_1");
    for (const Case& c : {Case{4, 4, 5}, Case{4, 9, 9}, Case{3, 2, 4}, Case{0, 0, 1}}) {
        store->setInt("level_select", c.select);
        store->setInt("level_pass", c.pass);
        menu()->ShowLevelComplete();
        EXPECT_EQ(store->getInt("level_pass", -1), c.after) << "select " << c.select << ", pass " << c.pass;
        EXPECT_TRUE(menu()->levelCompletePanel->activeSelf());
    }
}

}  // namespace
