// The shipped content as the game starts it: the menu scene with every component type the program
// registers, its level table surviving a reload, and the ad service coming up after the consent
// answer, observed through the automation protocol as a client would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "app/program.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/core/scene_manager.h"
#include "game/catalogue/level_table.h"
#include "game/catalogue/vehicle_table.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;
using game::LevelTable;

class ShippedMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::ProgramConfig config;  // the built-in content folder
        config.dataFolder = data_.path();
        app::StartError error;
        program_ = app::Program::start(config, error);
        ASSERT_TRUE(program_) << error.message;
        automation_ = std::make_unique<app::Automation>(program_->engine());
    }
    void TearDown() override {
        automation_.reset();
        program_.reset();
    }
    Json send(const std::string& line) { return Json::parse(automation_->handle(line)); }

    testsupport::TempDir data_{"tovren-menu"};
    std::unique_ptr<app::Program> program_;
    std::unique_ptr<app::Automation> automation_;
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

}  // namespace
