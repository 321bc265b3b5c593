#pragma once
// A headless engine as the game runs a level: physics, the UI system, the simulated ad networks,
// every component type registered, the shipped content installed and a fresh settings store. A new
// engine per test starts with the game's shared values and the vehicle package's settings clear;
// a table of cases in one test starts each case afresh with freshCase(). Helpers read the level from the scene (start point, goal, crates), so
// the tests hold whatever the level scenes are authored to hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/store/settings.h"
#include "engine/ui/ui.h"
#include "game/ads/corvane_ads.h"
#include "game/catalogue/level_table.h"
#include "game/game_state.h"
#include "game/legacy/raise_volume.h"
#include "game/legacy/score_keeper.h"
#include "game/level/game_menu.h"
#include "game/level/level_manager.h"
#include "game/level/small_in_volume.h"
#include "game/register.h"
#include "sdk/networks.h"
#include "tests/game/game_types.h"
#include "tests/support/temp_dir.h"
#include "vehicle/vehicle.h"

namespace leveltest {

/// Loads answer at once and adverts wait on screen; no video network, no consent question.
inline sdk::NetworkConfig levelNetworks() {
    sdk::NetworkConfig c;
    c.seed = 7;
    c.defaults.latency = 0;
    c.defaults.fillRate = 1.0;
    c.viewer = sdk::Viewer::Wait;
    c.videoSupported = false;
    c.consent = sdk::ConsentMode::Never;
    c.rememberConsent = false;
    return c;
}

inline const char* const kCrateTags[] = {game::kSmallCrateTag, game::kSmallMissingTag, game::kLargeCrateTag,
                                         game::kLargeMissingTag};

class LevelTest : public ::testing::Test {
protected:
    LevelTest() : nets(levelNetworks()) {}

    void SetUp() override {
        engine::log().setEcho(false);
        gametest::registerAllTypes(engine);
        std::string error;
        store = engine::Settings::open(dir.path(), &error);
        ASSERT_TRUE(store) << error;
        engine::setSettings(engine.host(), store.get());
        engine.addModule(&nets);
        engine.addModule(&physics);
        engine.addModule(&ui);
        ASSERT_TRUE(engine::content::install(engine, TOVREN_CONTENT_DIR, &error)) << error;
    }
    void TearDown() override {
        engine.world().destroyAll();
        engine.removeModule(&ui);
        engine.removeModule(&physics);
        engine.removeModule(&nets);
    }
    /// One case of a table starts as a new engine would: the shared level values, the local level
    /// and the ad service's values clear, the vehicle package's settings and controller at their
    /// defaults, no player truck, time running.
    static void freshCase() {
        game::GameState& shared = game::gameState();
        shared.level = {};
        shared.localLevel = 0;
        shared.ads = {};
        vehicle::settings() = {};
        vehicle::setController(vehicle::ControllerType::Keyboard);
        vehicle::setPlayerVehicle(nullptr);
        engine::setTimeScale(1.f);
    }

    /// Loads a level scene now, showing `localLevel`, as a level button or "next" would.
    void load(const std::string& scene, int localLevel = 0) {
        game::LevelTable::LocalLevel() = localLevel;
        std::string error;
        ASSERT_TRUE(engine.scenes().loadNow(scene, &error)) << error;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
    /// Runs frames until the physics has taken `steps` steps in all.
    void runUntilStep(std::uint64_t steps) {
        for (int i = 0; i < 1000 && physics.stepCount() < steps; ++i) engine.frame();
        ASSERT_EQ(physics.stepCount(), steps);
    }
    /// Runs whole frames until at least `s` more real seconds have passed.
    void runRealSeconds(double s) {
        const double end = now() + s - 1e-9;
        while (now() < end) engine.frame();
    }
    [[nodiscard]] double now() { return engine.clock().realtimeSinceStartup; }

    [[nodiscard]] engine::SceneObject* at(const std::string& path) { return engine.world().findPath(path); }
    [[nodiscard]] static game::GameMenu* menu() { return game::GameMenu::Instance().get(); }
    [[nodiscard]] game::LevelManager* level() { return engine.world().findComponent<game::LevelManager>(); }
    [[nodiscard]] vehicle::VehicleController* truck() { return level() ? level()->currentVehicle() : nullptr; }
    /// Every active crate object, whatever its state.
    [[nodiscard]] std::vector<engine::SceneObject*> crates() {
        std::vector<engine::SceneObject*> out;
        for (const char* tag : kCrateTags)
            for (engine::SceneObject* c : engine.world().findAllWithTag(tag)) out.push_back(c);
        return out;
    }
    [[nodiscard]] std::size_t tagged(const char* tag) { return engine.world().findAllWithTag(tag).size(); }
    /// The goal marker this level switched on (one of LevelManager's targetPoints), or null.
    [[nodiscard]] engine::SceneObject* activeGoal() {
        for (const auto& g : level()->targetPoints)
            if (g && g->activeSelf()) return g.get();
        return nullptr;
    }
    /// Moves a crate to the ground well away from the truck: it leaves the bed at the next step.
    void throwAway(engine::SceneObject& crate, float sideways) {
        const glm::vec3 t = truck()->transform().position();
        crate.transform().setPosition(t + truck()->transform().right() * sideways + glm::vec3(0, -t.y + 0.4f, 0));
    }
    /// Steers the player truck at `target` for up to `maxFrames`, at a gentle throttle; stops when
    /// `done` holds. The way a patient player drives a straight road.
    template <class Done>
    void driveTowards(const glm::vec3& target, int maxFrames, Done done, float throttle = 0.45f) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            engine::Transform& t = truck()->transform();
            const glm::vec3 to = target - t.position();
            const float side = glm::dot(glm::normalize(glm::vec3(to.x, 0, to.z)), t.right());
            vehicle::drive(throttle, 0.f, std::clamp(side * 2.f, -1.f, 1.f));
            engine.frame();
        }
    }
    [[nodiscard]] std::size_t interstitialShows() { return nets.callCount("primary", "interstitial", "show"); }

    testsupport::TempDir dir{"tovren-level"};
    std::unique_ptr<engine::Settings> store;
    sdk::AdNetworks nets;  // outlives the engine's objects: they unsubscribe as they go
    engine::Engine engine;
    engine::physics::PhysicsWorld physics;
    engine::ui::UiSystem ui;
};

}  // namespace leveltest
