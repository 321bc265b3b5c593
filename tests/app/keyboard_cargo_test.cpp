// Full keyboard throttle on level 1's opening straight: every truck of the showroom keeps every
// crate on its bed for 10 s. The keys ease the throttle in, and the steering lock falls with speed,
// so a player holding W does not throw the top crate off.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "tests/app/program_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;

class KeyboardCargoTest : public apptest::ProgramTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        app::ProgramConfig config;
        config.dataFolder = data_.path();
        start(config);
    }
    Json send(const Json& request) { return Json::parse(automation_->handle(request.dump())); }
    testsupport::TempDir data_{"tovren-keys"};
};

TEST_P(KeyboardCargoTest, FullThrottleOnTheFirstStraightKeepsEveryCrate) {
    const int truck = GetParam();
    const char* names[] = {"hauler", "scout", "titan"};
    SCOPED_TRACE(names[truck]);
    ASSERT_TRUE(send({{"cmd", "settings"}, {"key", "vehicle_select"}, {"value", truck}})["ok"].get<bool>());
    const Json played = send({{"cmd", "play"}, {"number", 1}});
    ASSERT_TRUE(played["ok"].get<bool>()) << played;
    send({{"cmd", "step"}, {"frames", 30}});
    const Json start = send({{"cmd", "levelInfo"}});
    const int loaded = start["crates"].get<int>();
    ASSERT_GT(loaded, 0) << start;
    ASSERT_TRUE(send({{"cmd", "key"}, {"name", "w"}, {"action", "press"}})["ok"].get<bool>());
    int least = loaded;
    float fastest = 0.f;
    for (int tenth = 0; tenth < 100; ++tenth) {
        send({{"cmd", "step"}, {"frames", 6}});
        const Json info = send({{"cmd", "levelInfo"}});
        least = std::min(least, info["crates"].get<int>());
        fastest = std::max(fastest, info["truck"]["speed"].get<float>());
        if (least < loaded) ADD_FAILURE() << "a crate left the bed after " << static_cast<float>(tenth + 1) / 10.f << " s at " << info;
        if (least < loaded) break;
    }
    EXPECT_EQ(least, loaded);
    EXPECT_GT(fastest, 8.f) << "the truck was driven, not held back";
}

INSTANTIATE_TEST_SUITE_P(EveryTruck, KeyboardCargoTest, ::testing::Values(0, 1, 2));

}  // namespace
