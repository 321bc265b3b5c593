#pragma once
// A headless engine with the simulated ad networks and a fresh settings store, for the ad service's
// tests. Adverts wait on screen until a test ends them, the video network is off unless a test
// turns it on, and the shared generator's draws are queued by each test, so every outcome is exact.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/store/settings.h"
#include "game/ads/corvane_ads.h"
#include "game/ads/cv_video_ads.h"
#include "game/game_state.h"
#include "sdk/networks.h"
#include "tests/support/temp_dir.h"

namespace adstest {

using game::CorvaneAds;

/// Loads answer after 0.1 s; full-screen adverts stay until ended; no video network.
inline sdk::NetworkConfig quietNetworks() {
    sdk::NetworkConfig c;
    c.seed = 5;
    c.defaults.latency = 0.1;
    c.defaults.fillRate = 1.0;
    c.viewer = sdk::Viewer::Wait;
    c.videoSupported = false;
    c.consent = sdk::ConsentMode::Never;
    c.rememberConsent = false;
    return c;
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = engine::Settings::open(dir.path(), &error);
        ASSERT_TRUE(store) << error;
        engine::setSettings(engine.host(), store.get());
        freshCase();
    }
    void TearDown() override {
        engine.world().destroyAll();
        engine.removeModule(nets.get());
        nets.reset();
    }

    /// A fresh start for one case of a table: no service, new networks with `config`, the shared
    /// values of the service as a new engine has them, time scale 1, no queued draws, no events.
    void freshCase(const sdk::NetworkConfig& config = quietNetworks()) {
        engine.world().destroyAll();
        if (nets) engine.removeModule(nets.get());
        nets.reset();
        nets = std::make_unique<sdk::AdNetworks>(config);
        engine.addModule(nets.get());
        game::gameState().ads = {};
        engine::setTimeScale(1.f);
        engine.random().clearQueue();
        engine.events().clear();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
    /// Runs whole frames until at least `s` more real seconds have passed.
    void runSeconds(double s) {
        const double end = now() + s - 1e-9;
        while (now() < end) engine.frame();
    }
    /// Runs frames until the real clock reaches `t`.
    void runUntil(double t) {
        while (now() < t - 1e-9) engine.frame();
    }
    /// Runs frames while the next frame would still come before real time `t` (as the service's
    /// float clock sees it), so the next engine.frame() is the first at or after `t`.
    void runToJustBefore(float t) {
        while (static_cast<float>(now() + engine.config().fixedFrameSeconds) < t) engine.frame();
    }
    [[nodiscard]] double now() { return engine.clock().realtimeSinceStartup; }
    void queueDraws(std::initializer_list<int> draws) {
        for (int d : draws) engine.random().queue(d);
    }

    /// Creates the service, starts it, and runs past the first banner request (3 s of game time),
    /// whose draw is `bannerDraw` (above 10: no banner). Loads have answered by the time it returns.
    CorvaneAds* startService(int bannerDraw = 99) {
        createService();
        frames(1);  // start hook
        queueDraws({bannerDraw});
        runSeconds(3.2);
        EXPECT_EQ(engine.random().queued(), 0u) << "the banner request draws once";
        return ads.get();
    }
    /// Starts the service with the primary `kind` loaded or failed and the video placements
    /// filled or not; then switches to `mode`.
    CorvaneAds* startWith(game::OpAdMode mode, const char* kind, bool primaryLoaded, bool videoReady) {
        sdk::NetworkConfig c = quietNetworks();
        c.videoSupported = true;
        c.kinds["video"].fillRate = videoReady ? 1.0 : 0.0;
        c.kinds["rewardedVideo"].fillRate = videoReady ? 1.0 : 0.0;
        freshCase(c);
        if (!primaryLoaded) nets->scriptLoads(kind, {false});
        CorvaneAds* a = startService();
        CorvaneAds::s_mode() = mode;
        EXPECT_EQ(a->m_OpVideoAds->IsVideoAdReady(), videoReady);
        EXPECT_EQ(a->m_OpVideoAds->IsRewardVideoReady(), videoReady);
        return a;
    }
    /// Only creates the service's object; its start hook runs in the next frame.
    void createService() {
        engine::SceneObject* o = engine.world().createObject("Ads");
        ads = o->addComponent<CorvaneAds>();
    }

    [[nodiscard]] std::size_t calls(const char* network, const char* kind, const char* op) const {
        return nets->callCount(network, kind, op);
    }
    /// Number of engine events of `kind` whose "kind" field is `adKind`.
    [[nodiscard]] std::size_t eventCount(const std::string& kind, const std::string& adKind) {
        std::size_t n = 0;
        for (const engine::Event& e : engine.events().all())
            if (e.kind == kind && e.text("kind") == adKind) ++n;
        return n;
    }

    testsupport::TempDir dir{"tovren-ads"};
    std::unique_ptr<engine::Settings> store;
    std::unique_ptr<sdk::AdNetworks> nets;  // outlives the engine's objects: they unsubscribe as they go
    engine::Engine engine;
    engine::Ref<CorvaneAds> ads;
};

}  // namespace adstest
