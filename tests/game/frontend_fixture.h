#pragma once
// The shipped main menu in a headless engine, put together as the program does it: the simulated ad
// networks, physics and the UI system as modules, every component type registered, the real content
// folder and a fresh settings store. A test may change the menu's tables (or the store) after the
// scene is built and before its first frame, when the menu's start hook reads them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/core.h"
#include "engine/os/data_folders.h"
#include "engine/os/url_opener.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/store/settings.h"
#include "engine/ui/ui.h"
#include "game/ads/corvane_ads.h"
#include "game/catalogue/level_table.h"
#include "game/catalogue/vehicle_table.h"
#include "game/frontend/cargo_main_menu.h"
#include "game/frontend/level_item.h"
#include "game/register.h"
#include "game/services/bubble_info_ugui.h"
#include "sdk/networks.h"
#include "tests/game/game_types.h"
#include "tests/support/temp_dir.h"
#include "vehicle/vehicle.h"

namespace frontendtest {

inline constexpr const char* kShowroom = "/MenuCanvas/Showroom";
inline constexpr const char* kLevels = "/MenuCanvas/LevelPanel";
inline constexpr const char* kCard = "/MenuCanvas/LevelPanel/Card";
inline constexpr const char* kLoading = "/MenuCanvas/LoadingPanel";

/// The consent question is answered at once; adverts load at once and stay on screen until a test
/// ends them; no video network, so a rewarded video is the primary network's.
inline sdk::NetworkConfig menuNetworks() {
    sdk::NetworkConfig c;
    c.seed = 9;
    c.defaults.latency = 0;
    c.viewer = sdk::Viewer::Wait;
    c.videoSupported = false;
    c.consent = sdk::ConsentMode::Answer;
    c.consentDelay = 0;
    c.rememberConsent = false;
    return c;
}

class FrontendTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log().setEcho(false);
        gametest::registerAllTypes(engine);

        engine::os::setDataFolderOverride(engine.host(), dir.path());
        std::string error;
        store = engine::Settings::open(dir.path(), &error);
        ASSERT_TRUE(store) << error;
        engine::setSettings(engine.host(), store.get());
        engine.addModule(&nets);
        engine.addModule(&physics);
        engine.addModule(&ui);
        ASSERT_TRUE(engine::content::install(engine, TOVREN_CONTENT_DIR, &error)) << error;
        engine::os::setUrlRecording(true);
    }
    void TearDown() override {
        engine.world().destroyAll();
        vehicle::setPlayerVehicle(nullptr);
        engine.removeModule(&ui);
        engine.removeModule(&physics);
        engine.removeModule(&nets);
    }

    /// Builds the shipped menu scene, lets `before` change it, then runs its first frame.
    void openMenu(const std::function<void()>& before = {}) {
        std::string error;
        ASSERT_TRUE(engine.scenes().loadNow("Menu", &error)) << error;
        if (before) before();
        engine.frame();
        ASSERT_NE(menu(), nullptr);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }

    [[nodiscard]] game::CargoMainMenu* menu() { return engine.world().findComponent<game::CargoMainMenu>(); }
    [[nodiscard]] game::VehicleTable& vehicleTable() {
        return *engine.world().findComponents<game::VehicleTable>(true).at(0);
    }
    [[nodiscard]] game::LevelTable& levelTable() { return *game::LevelTable::instance(); }

    [[nodiscard]] engine::SceneObject* at(const std::string& path) { return engine.world().findPath(path); }
    /// Active in the hierarchy: what the player can see.
    [[nodiscard]] bool shown(const std::string& path) {
        const engine::SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    [[nodiscard]] std::string text(const std::string& path) {
        const engine::SceneObject* o = at(path);
        const auto* t = o ? o->getComponent<engine::ui::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    /// A press and release on the button as a pointer would, and the frame that delivers it.
    void tap(const std::string& path) {
        engine::SceneObject* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        std::string error;
        ASSERT_TRUE(engine::ui::tap(*o, &error)) << path << ": " << error;
        engine.frame();
    }

    [[nodiscard]] int stored(const std::string& key, int fallback = -1) const { return store->getInt(key, fallback); }
    [[nodiscard]] int toasts(const std::string& text) {
        int n = 0;
        for (const auto& e : engine.events().all()) n += e.kind == "toast" && e.text("text") == text;
        return n;
    }

    testsupport::TempDir dir{"tovren-frontend"};
    std::unique_ptr<engine::Settings> store;
    sdk::AdNetworks nets{menuNetworks()};  // outlives the engine: listeners leave it as they go
    engine::Engine engine;
    engine::physics::PhysicsWorld physics;
    engine::ui::UiSystem ui;
};

}  // namespace frontendtest
