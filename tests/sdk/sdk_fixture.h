#pragma once
// A headless engine with the simulated networks plugged in, and helpers to run it.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/os/data_folders.h"
#include "sdk/networks.h"
#include "tests/support/temp_dir.h"

namespace sdktest {

/// Engine + networks, with the user data folder in a fresh temporary folder.
class SdkTest : public ::testing::Test {
protected:
    SdkTest() {
        engine::os::setDataFolderOverride(engine.host(), dataDir.path());
        engine.addModule(&nets);
    }
    ~SdkTest() override { engine.removeModule(&nets); }
    /// Runs frames until `pred` holds (checked after each frame); false after `limit` frames.
    bool runUntil(const std::function<bool()>& pred, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            engine.frame();
            if (pred()) return true;
        }
        return false;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
    [[nodiscard]] double now() { return engine.clock().realtimeSinceStartup; }
    /// "network.kind.event" of every delivery since the last call, for order checks.
    std::vector<std::string> takeDeliveries() {
        std::vector<std::string> out;
        const auto& d = nets.delivered();
        for (; seen_ < d.size(); ++seen_) out.push_back(d[seen_].network + "." + d[seen_].kind + "." + d[seen_].event);
        return out;
    }
    void configure(const std::string& json) {
        std::string error;
        ASSERT_TRUE(nets.configure(json, error)) << error;
    }

    testsupport::TempDir dataDir{"tovren-sdk"};
    engine::Engine engine;
    sdk::AdNetworks nets;

private:
    std::size_t seen_ = 0;
};

}  // namespace sdktest
