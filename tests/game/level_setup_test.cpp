// Level setup: the stored truck 0.8 m above the start point the level's entry picks, the camera
// 6.8 m above and 3 m behind it, the goal marker and road block of the level switched on, and every
// scene and every level of the shipped tables standing up with start point, goal and route.
#include <cmath>
#include <set>

#include "engine/render/camera.h"
#include "game/catalogue/vehicle_table.h"
#include "game/level/level_route.h"
#include "game/level/small_crate_drop_off.h"
#include "tests/game/level_fixture.h"

namespace {

using game::LevelManager;

// Checks where LevelManager puts the truck and the camera, and which scene objects it switches on,
// from three sides. The shipped scenes are loaded at every local level, then a small level is
// built by hand to pin down which entry leads to which objects, and last the whole level table is
// walked to see that each level's parts fit together. The first two tests share
// expectTruckAndCameraAt() and look before running a frame, so they see what the creation hook
// alone did.
class Setup : public leveltest::LevelTest {
protected:
    /// Checks the truck stands 0.8 m above `start`, turned as it, and the camera behind it.
    void expectTruckAndCameraAt(const engine::SceneObject& start) {
        ASSERT_NE(truck(), nullptr);
        const engine::Transform& t = truck()->transform();
        const glm::vec3 p = t.position();
        EXPECT_LT(glm::length(p - (start.transform().position() + glm::vec3(0, 0.8f, 0))), 1e-4f);
        const glm::vec3 f = t.forward();
        EXPECT_LT(glm::length(f - start.transform().forward()), 1e-4f) << "turned as its start point";
        EXPECT_EQ(vehicle::playerVehicle(), truck());
        EXPECT_TRUE(truck()->controllable);
        EXPECT_TRUE(truck()->engineRunning);
        engine::render::Camera* cam = engine::render::Camera::main();
        ASSERT_NE(cam, nullptr);
        const glm::vec3 c = cam->transform().position();
        // With the start at the origin facing +Z, the truck is at (0, 0.8, 0) and the camera at
        // (0, 7.6, -3): the height is counted from the truck, not from the start point, and
        // "behind" follows the truck's own heading.
        EXPECT_LT(glm::length(c - (p + glm::vec3(0, 6.8f, 0) - 3.f * f)), 1e-3f) << "6.8 up and 3 behind";
        EXPECT_LT(glm::length(cam->transform().forward() - glm::normalize(p - c)), 1e-3f) << "looking at the truck";
    }
};

TEST_F(Setup, TheTruckAndTheCameraStartAtEachStartPointOfTheShippedScenesTurnedWithIt) {
    int turned = 0;
    for (const char* scene : {"level_builder_1", "level_builder_2", "level_builder_3"}) {
        load(scene);
        const std::size_t levels = level()->levels.size();
        for (std::size_t local = 0; local < levels; ++local) {
            SCOPED_TRACE(std::string(scene) + " local level " + std::to_string(local));
            freshCase();
            load(scene, static_cast<int>(local));
            // Before any frame: as the creation hook left it.
            std::set<const engine::SceneObject*> starts;
            const engine::SceneObject* at = nullptr;
            for (const auto& s : level()->spawnPoints) {
                // The start point is found by distance, 0.8 m below the truck, because this test
                // does not say which one a level should use; the next test does.
                if (glm::length(truck()->transform().position() - s->transform().position() - glm::vec3(0, 0.8f, 0)) < 1e-3f)
                    at = s.get();
            }
            ASSERT_NE(at, nullptr) << "the truck stands on one of the scene's start points";
            expectTruckAndCameraAt(*at);
            // Forward z near 1 means facing +Z. If no start were turned, a truck that ignored the
            // turn would pass too, hence the count.
            if (std::abs(at->transform().forward().z - 1.f) > 1e-3f) ++turned;
            EXPECT_EQ(vehicle::controller(), vehicle::ControllerType::Mobile);
        }
    }
    EXPECT_GT(turned, 0) << "some level starts turned away from +Z";
}

TEST_F(Setup, TheLevelEntryPicksStartPointGoalMarkerAndRoadBlock) {
    struct Case {
        std::vector<int> levels;
        int local;
        int start, goal, block;  // block -1: none
    };
    // The tens digit of an entry is the start point and its units digit the goal marker: 11 gives
    // start 1 and goal 1, 25 gives 2 and 5, 7 gives 0 and 7. The road block goes by the local
    // level itself, so 2 and 5 find none among the two.
    const Case cases[] = {
        {{0, 11, 25}, 1, 1, 1, 1},
        {{0, 11, 25}, 0, 0, 0, 0},
        {{0, 11, 25}, 2, 2, 5, -1},  // two road blocks: the third level has none
        {{0, 11, 25}, 5, 2, 5, -1},  // past the entries: the last entry, no block 5
        {{7}, 0, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("local level " + std::to_string(c.local));
        freshCase();
        engine.world().destroyAll();
        engine::World& w = engine.world();
        w.createObject("Camera")->addComponent<engine::render::Camera>()->object().setTag("MainCamera");
        auto* trucks = w.createObject("Trucks")->addComponent<game::VehicleTable>();
        trucks->vehicleInfoItems.resize(1);
        std::string error;
        ASSERT_TRUE(engine::content::loadTemplate("trucks/hauler", trucks->vehicleInfoItems[0].prefab, &error)) << error;
        engine::SceneObject* root = w.createObject("Level");
        // Kept inactive while it is built: the creation hook runs on activation and must find the
        // table, the lists and LocalLevel() already filled in.
        root->setActive(false);
        auto* lm = root->addComponent<LevelManager>();
        lm->m_VehicleTable = trucks;
        lm->levels = c.levels;
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject* s = w.createObject("Start" + std::to_string(i), root);
            // Starts stand at x 0, 20 and 40, turned 0, 30 and 60 degrees, so a wrong pick shows
            // in both position and heading.
            s->transform().setPose({20.f * static_cast<float>(i), 0, 0}, engine::eulerDegrees({0, 30.f * static_cast<float>(i), 0}));
            lm->spawnPoints.emplace_back(s);
        }
        for (int i = 0; i < 8; ++i) {
            engine::SceneObject* g = w.createObject("Goal" + std::to_string(i), root);
            // Switched off first, so a marker found on afterwards was switched on by the hook.
            // Eight are needed for the entry 7 to have its goal.
            g->setActive(false);
            lm->targetPoints.emplace_back(g);
        }
        for (int i = 0; i < 2; ++i) {
            engine::SceneObject* b = w.createObject("Block" + std::to_string(i), root);
            b->setActive(false);
            lm->roadBlocks.emplace_back(b);
        }
        game::LevelTable::LocalLevel() = c.local;
        root->setActive(true);  // the creation hook runs now

        // The local level is kept as given: 5 stays 5 though the last entry, 25, is the one used.
        EXPECT_EQ(lm->levelSelect, c.local);
        expectTruckAndCameraAt(*lm->spawnPoints[static_cast<std::size_t>(c.start)]);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(lm->targetPoints[static_cast<std::size_t>(i)]->activeSelf(), i == c.goal) << "goal " << i;
        for (int i = 0; i < 2; ++i) EXPECT_EQ(lm->roadBlocks[static_cast<std::size_t>(i)]->activeSelf(), i == c.block) << "block " << i;
    }
}

TEST_F(Setup, EverySceneLoadsAndEveryLevelOfTheTableHasItsStartGoalAndRoute) {
    for (const std::string& scene : engine.scenes().buildList()) {
        std::string error;
        EXPECT_TRUE(engine.scenes().loadNow(scene, &error)) << scene << ": " << error;
    }
    load("Menu");  // registers the level table, which stays
    game::LevelTable* table = game::LevelTable::instance();
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->items.size(), 20u) << "two pages of levels";
    for (int lv = 0; lv < static_cast<int>(table->items.size()); ++lv) {
        // GetLevel() also sets LocalLevel(), so the name has to be asked for before the local
        // level is read, and both are copied before freshCase().
        const std::string scene = game::LevelTable::GetLevel(lv);
        const int local = game::LevelTable::LocalLevel();
        SCOPED_TRACE("level " + std::to_string(lv) + ": " + scene + " local level " + std::to_string(local));
        freshCase();
        store->setInt("level_select", lv);
        load(scene, local);
        ASSERT_NE(level(), nullptr) << "a level scene";
        ASSERT_NE(truck(), nullptr) << "the truck is spawned";
        const glm::vec3 p = truck()->transform().position();
        const engine::SceneObject* start = nullptr;
        for (const auto& s : level()->spawnPoints)
            if (s && glm::length(p - s->transform().position() - glm::vec3(0, 0.8f, 0)) < 1e-3f) start = s.get();
        ASSERT_NE(start, nullptr) << "on a start point";

        // Counts all active markers rather than stopping at the first, so a second one left on is
        // caught.
        int goals = 0;
        engine::SceneObject* goal = nullptr;
        for (const auto& g : level()->targetPoints)
            if (g && g->activeSelf()) ++goals, goal = g.get();
        ASSERT_EQ(goals, 1) << "one goal marker switched on";
        auto* drop = goal->getComponentInChildren<game::SmallCrateDropOff>();
        ASSERT_NE(drop, nullptr) << goal->path();
        EXPECT_EQ(drop->action, game::Mode::Trigger);
        EXPECT_GT(glm::length(goal->transform().position() - start->transform().position()), 20.f) << "a road to drive";

        // The route is chosen by the truck's position. Both its ends are compared on the ground
        // plane only (x and z), so height differences, such as the truck's 0.8 m, do not count.
        game::LevelRoute* route = game::LevelRoute::nearestActive(p);
        ASSERT_NE(route, nullptr) << "the level's route";
        ASSERT_GE(route->waypoints.size(), 2u);
        const glm::vec3 first = route->waypoints.front(), last = route->waypoints.back();
        EXPECT_LT(glm::length(glm::vec2(first.x - p.x, first.z - p.z)), 10.f) << "it starts at the start point";
        const glm::vec3 g = goal->transform().position();
        EXPECT_LT(glm::length(glm::vec2(last.x - g.x, last.z - g.z)), 3.5f) << "and ends inside the drop-off";

        // One physics step must run before the crates show up in the count.
        runUntilStep(physics.stepCount() + 1);
        EXPECT_GT(game::smallInVolume::numberOfCrates(), 0) << "crates ride on the bed, counted in";
        EXPECT_TRUE(game::smallInVolume::canReset());
    }
}

}  // namespace
