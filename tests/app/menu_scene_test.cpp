// The shipped content as the game starts it: the menu scene with every component type the program
// registers, its level table surviving a reload, and the ad service coming up after the consent
// answer, observed through the automation protocol as a client would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "app/protocol/automation.h"
#include "app/shell/program.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/store/settings.h"
#include "engine/core/scene_manager.h"
#include "game/ads/corvane_ads.h"
#include "game/catalogue/level_table.h"
#include "game/catalogue/vehicle_table.h"
#include "game/level/game_menu.h"
#include "game/level/small_in_volume.h"
#include "game/services/bubble_info_ugui.h"
#include "game/services/store_notice.h"
#include "tests/app/program_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;
using game::LevelTable;

class ShippedMenuTest : public apptest::ProgramTest {
protected:
    void SetUp() override {
        app::ProgramConfig config;  // the built-in content folder
        config.dataFolder = data_.path();
        start(config);
    }
    Json send(const std::string& line) { return Json::parse(automation_->handle(line)); }

    testsupport::TempDir data_{"tovren-menu"};
};

TEST_F(ShippedMenuTest, LoadingTheMenuTwiceKeepsTheFirstTable) {
    engine::Engine& engine = program_->engine();
    ASSERT_EQ(engine.scenes().buildList().at(0), "Menu");
    LevelTable* first = LevelTable::instance();
    ASSERT_NE(first, nullptr);
    const int pages = LevelTable::GetPageCount();
    EXPECT_GT(pages, 0);
    ASSERT_EQ(engine.world().findComponents<game::VehicleTable>(true).size(), 1u);
    engine.frame();

    ASSERT_TRUE(engine.scenes().loadScene("Menu"));
    engine.frame();  // the load happens at the end of this frame; the copy destroys itself
    engine.frame();
    EXPECT_EQ(LevelTable::instance(), first);
    EXPECT_EQ(engine.world().findComponents<LevelTable>(true).size(), 1u) << "exactly one table alive";
    EXPECT_EQ(LevelTable::GetPageCount(), pages);

    // Every level of the table names a scene the build list can load.
    for (int lv = 0; lv < static_cast<int>(first->items.size()); ++lv) {
        const std::string scene = LevelTable::GetLevel(lv);
        EXPECT_GE(engine.scenes().buildIndexOf(scene), 0) << "level " << lv << " -> " << scene;
    }
}

bool hasKind(const Json& records, const std::string& kind) {
    for (const Json& r : records)
        if (r["kind"] == kind) return true;
    return false;
}

TEST_F(ShippedMenuTest, TheAdServiceStartsAfterTheConsentAnswerAndAsksForTheBannerThreeSecondsLater) {
    send(R"({"cmd":"step","frames":10})");
    Json ads = send(R"({"cmd":"ads"})");
    EXPECT_EQ(ads["consent"]["waiting"], true) << ads;
    EXPECT_TRUE(ads["requested"].empty()) << "no advert before the answer: " << ads;

    send(R"({"cmd":"ads","consent":"3"})");
    const Json answered = send(R"({"cmd":"step"})");  // the answer arrives with this frame's messages
    send(R"({"cmd":"step"})");
    ads = send(R"({"cmd":"ads"})");
    EXPECT_TRUE(hasKind(ads["requested"], "interstitial")) << ads;
    EXPECT_TRUE(hasKind(ads["requested"], "rewarded")) << ads;
    EXPECT_FALSE(hasKind(ads["requested"], "banner")) << ads;

    // The banner's percentage test draws once, three seconds of game time after the start.
    send(R"({"cmd":"random","values":[5]})");
    send(R"({"cmd":"step","frames":170})");
    EXPECT_FALSE(hasKind(send(R"({"cmd":"ads"})")["requested"], "banner"));
    send(R"({"cmd":"step","frames":20})");
    ads = send(R"({"cmd":"ads"})");
    ASSERT_TRUE(hasKind(ads["requested"], "banner")) << ads;
    for (const Json& r : ads["requested"])
        if (r["kind"] == "banner") {
            const int startFrame = answered["frame"].get<int>();
            EXPECT_NEAR(r["frame"].get<int>() - startFrame, 180, 2) << "three seconds at 60 frames a second";
        }
}

TEST(ShippedMenu, ADamagedStoreMovedAsideAtStartIsToldToThePlayerWithWhereItWent) {
    testsupport::TempDir data("tovren-menu");
    std::ofstream(data.path() / "settings.db") << "not a database at all";
    app::ProgramConfig config;
    config.dataFolder = data.path();
    app::StartError error;
    auto program = app::Program::start(config, error);
    ASSERT_TRUE(program) << error.message;
    const std::string moved = program->settings().movedAside().string();
    ASSERT_FALSE(moved.empty());
    app::Automation automation(program->engine());
    (void)automation.handle(R"({"cmd":"step","frames":2})");
    const Json events = Json::parse(automation.handle(R"({"cmd":"events"})"))["events"];
    std::vector<std::string> toasts;
    for (const Json& e : events)
        if (e["kind"] == "toast") toasts.push_back(e["text"]);
    ASSERT_EQ(toasts.size(), 1u) << events;
    EXPECT_EQ(toasts[0], game::StoreNotice::movedAsideText(moved));
    EXPECT_TRUE(std::filesystem::exists(moved)) << "the old file is where the player is told it is";
}

}  // namespace

namespace {

TEST(ShippedMenu, ASecondProgramInOneProcessStartsWithTheGameStateClear) {
    // Runs one after another in one process, as a test binary or a tool makes them: each plays a
    // level and starts the ad service, and the next, a paid edition, must find none of it.
    struct Run {
        bool paid;
        int interstitialPercent;
    };
    for (const Run& run : {Run{false, 95}, Run{true, 5}, Run{false, 95}}) {
        SCOPED_TRACE(run.paid ? "paid edition" : "free edition");
        testsupport::TempDir data("tovren-second");
        app::ProgramConfig config;
        config.dataFolder = data.path();
        if (run.paid) config.beforeFirstScene = [](app::GameRun& p) { p.settings().setInt("isPaidVersion", 1); };
        app::StartError error;
        auto program = app::Program::start(config, error);
        ASSERT_TRUE(program) << error.message;
        EXPECT_EQ(game::smallInVolume::numberOfCrates(), 0);
        EXPECT_FALSE(game::smallInVolume::canReset());
        EXPECT_EQ(game::LevelTable::LocalLevel(), 0);
        EXPECT_FALSE(game::CorvaneAds::requireConfig());
        EXPECT_EQ(game::CorvaneAds::live(), nullptr);
        EXPECT_EQ(game::GameMenu::Instance().get(), nullptr);

        app::Automation automation(program->engine());
        const auto send = [&](const std::string& line) { return Json::parse(automation.handle(line)); };
        send(R"({"cmd":"ads","consent":"3"})");
        send(R"({"cmd":"step","frames":2})");
        ASSERT_NE(game::CorvaneAds::live(), nullptr) << "the service starts after the consent answer";
        EXPECT_EQ(game::CorvaneAds::s_showInterstitial(), run.interstitialPercent) << "the edition check ran";

        // What this run leaves behind: a level of the second scene played, its crates counted.
        ASSERT_TRUE(send(R"({"cmd":"play","number":12})")["ok"].get<bool>());
        send(R"({"cmd":"step","frames":10})");
        EXPECT_GT(game::smallInVolume::numberOfCrates(), 0);
        EXPECT_EQ(game::LevelTable::LocalLevel(), 1);
        EXPECT_NE(game::GameMenu::Instance().get(), nullptr);
    }
}

}  // namespace
