#pragma once
// A headless engine for the platform-service tests: the simulated networks (video on, loads after
// 0 s, adverts wait on screen until ended), the UI system for tweens, a fresh settings store, and
// the URL opener recording only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/os/data_folders.h"
#include "engine/os/url_opener.h"
#include "engine/store/settings.h"
#include "engine/ui/ui_system.h"
#include "game/ads/corvane_ads.h"
#include "sdk/networks.h"
#include "tests/support/temp_dir.h"

namespace servicestest {

inline sdk::NetworkConfig waitingNetworks() {
    sdk::NetworkConfig c;
    c.seed = 3;
    c.defaults.latency = 0;
    c.viewer = sdk::Viewer::Wait;
    c.consent = sdk::ConsentMode::Never;
    c.rememberConsent = false;
    return c;
}

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() : nets(waitingNetworks()) {}

    void SetUp() override {
        engine::os::setDataFolderOverride(engine.host(), dir.path() / "user");
        std::string error;
        store = engine::Settings::open(dir.path() / "user", &error);
        ASSERT_TRUE(store) << error;
        engine::setSettings(engine.host(), store.get());
        engine.addModule(&ui);
        engine.addModule(&nets);
        engine::os::setUrlRecording(true);
    }
    void TearDown() override {
        engine.world().destroyAll();
        engine.removeModule(&nets);
        engine.removeModule(&ui);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
    [[nodiscard]] double now() { return engine.clock().realtimeSinceStartup; }
    void configure(const std::string& json) {
        std::string error;
        ASSERT_TRUE(nets.configure(json, error)) << error;
    }

    testsupport::TempDir dir{"tovren-services"};
    std::unique_ptr<engine::Settings> store;
    sdk::AdNetworks nets;  // outlives the engine: listeners leave it as they go
    engine::Engine engine;
    engine::ui::UiSystem ui;
};

}  // namespace servicestest
