// The command line's autopilot run (--autopilot) in-process: its progress bar and its level lines.
#include "app/harness/autopilot_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/shell/program.h"
#include "tests/support/temp_dir.h"

namespace {

// The bar is ten cells wide here, so a share of 0.5 fills five. Shares below 0 or above 1 have to
// stop at an empty or a full bar.
TEST(AutopilotRun, TheProgressBarShowsAShareOfTheRouteWhateverTheNumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float share;
        const char* bar;
    };
    // NaN compares false with every number, so a plain range check can let it through, and turning
    // NaN or infinity into an integer cell count is undefined in C++. Both NaN signs must give the
    // empty bar.
    for (const Case& c : {Case{0.f, "[..........]"}, Case{0.5f, "[#####.....]"}, Case{1.f, "[##########]"},
                          Case{nan, "[..........]"}, Case{-nan, "[..........]"}, Case{inf, "[##########]"},
                          Case{-inf, "[..........]"}, Case{7.f, "[##########]"}, Case{-0.3f, "[..........]"}}) {
        SCOPED_TRACE(c.share);
        EXPECT_EQ(app::progressBar(c.share, 10), c.bar);
    }
}

/// The shipped content with menu level 1's drop-off moved onto its start point.
class GoalOnTheStart : public ::testing::Test {
protected:
    // Builds a content folder of links to the shipped one, in which only the level 1 scene is a
    // real, edited file.
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path shipped = TOVREN_CONTENT_DIR;
        // The scenes folder is not linked whole, because a file written through that link would
        // land in the shipped content.
        for (const auto& e : fs::directory_iterator(shipped))
            if (e.path().filename() != "scenes") fs::create_symlink(e.path(), content_.path() / e.path().filename());
        fs::create_directory(content_.path() / "scenes");
        // The edited scene is left out here, since opening a link for writing would truncate the
        // shipped file it points to.
        for (const auto& e : fs::directory_iterator(shipped / "scenes"))
            if (e.path().filename() != "level_builder_1.json")
                fs::create_symlink(e.path(), content_.path() / "scenes" / e.path().filename());
        std::ifstream in(shipped / "scenes" / "level_builder_1.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        // These pointers reach into the parsed document, so an edit through them is part of what
        // gets dumped below.
        nlohmann::json* level = nullptr;
        for (auto& o : scene["objects"])
            if (o.value("name", "") == "Level") level = &o;
        ASSERT_TRUE(level);
        nlohmann::json start, *goal = nullptr;
        for (auto& o : (*level)["children"]) {
            if (o.value("name", "") == "Start0") start = o["transform"]["position"];
            if (o.value("name", "") == "Goal0") goal = &o;
        }
        // The start position is still null unless Start0 was found, which the array check catches.
        // A fatal failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(start.is_array() && goal);
        (*goal)["transform"]["position"] = start;
        // The unnamed stream closes at the end of this statement, so the file is complete before a
        // test starts the program.
        std::ofstream(content_.path() / "scenes" / "level_builder_1.json") << scene.dump();
    }
    testsupport::TempDir content_{"tovren-goal-content"}, data_{"tovren-goal-data"};
};

TEST_F(GoalOnTheStart, TheLineCountsTheCratesDeliveredAndSaysItWasCompleteAtTheStart) {
    app::ProgramConfig config;
    config.contentFolder = content_.path();
    config.dataFolder = data_.path();
    app::StartError error;
    auto program = app::Program::start(config, error);
    ASSERT_TRUE(program) << error.message;
    app::AutopilotRun run;
    run.level = 1;
    std::ostringstream out, progress;
    EXPECT_EQ(app::runAutopilot(*program, run, out, progress), 0) << out.str() << progress.str();
    int kept = -1, carried = -1;
    // Two conversions mean the whole sentence matched up to both numbers; a different wording
    // stops the scan earlier and returns fewer.
    ASSERT_EQ(std::sscanf(out.str().c_str(), "level 1: complete at the start (its drop-off covers the start point), %d of %d",
                          &kept, &carried),
              2)
        << out.str();
    // Rules out a line of 0 of 0, which would pass the equality below.
    EXPECT_GT(kept, 0) << out.str();
    EXPECT_EQ(kept, carried) << out.str();
}

TEST(AutopilotRun, ALevelTheTableLacksIsRefusedBeforeAnythingIsDriven) {
    testsupport::TempDir data("tovren-autopilot-run");
    app::ProgramConfig config;
    config.dataFolder = data.path();
    app::StartError error;
    auto program = app::Program::start(config, error);
    ASSERT_TRUE(program) << error.message;
    app::AutopilotRun run;
    run.level = 31;
    EXPECT_NE(app::checkAutopilotRun(run).find("--level 31: there is no such level; the level table lists 30"),
              std::string::npos)
        << app::checkAutopilotRun(run);
    std::ostringstream out, progress;
    // A refused run returns 2, leaves the result stream empty and puts the reason, with a newline,
    // on the progress stream.
    EXPECT_EQ(app::runAutopilot(*program, run, out, progress), 2);
    EXPECT_TRUE(out.str().empty()) << out.str();
    EXPECT_EQ(progress.str(), app::checkAutopilotRun(run) + "\n");
    // The last level in the table is accepted, and an empty string is how the check says so.
    run.level = 30;
    EXPECT_EQ(app::checkAutopilotRun(run), "");
}

}  // namespace
