// Every level of the shipped level table, proved both ways by the autopilot through the built
// executable: driven carefully (care 1) it reaches the drop-off with every crate on board and the
// complete panel shows; driven carelessly (care 0) it loses every crate and the failed panel shows.
// Both hold for each of the first few seeds, not just for the lucky one.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <cstdio>
#include <functional>
#include <tuple>

#include "tests/e2e/process.h"
#include "tests/support/temp_dir.h"

namespace {

/// Levels in the menu's level table, read from the shipped menu scene.
int levelCount() {
    std::ifstream in(std::string(TOVREN_CONTENT_DIR) + "/scenes/Menu.json");
    const auto menu = nlohmann::json::parse(in, nullptr, false);
    int n = 0;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "LevelTable") n = static_cast<int>(c["items"].size());
        for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
    };
    if (menu.is_object())
        for (const auto& o : menu["objects"]) walk(o);
    return n;
}

struct LevelLine {
    int level = 0;
    std::string result;
    int kept = -1, carried = -1;
};

/// "level 3: complete, 5 of 7 crates kept, 24.9 s"; other lines are skipped.
std::vector<LevelLine> levelLines(const std::string& out) {
    std::vector<LevelLine> r;
    for (const auto& l : e2e::lines(out)) {
        LevelLine x;
        char result[64] = {};
        double seconds = 0;
        if (std::sscanf(l.c_str(), "level %d: %63[a-z ], %d of %d crates kept, %lf s", &x.level, result, &x.kept,
                        &x.carried, &seconds) < 2)
            continue;
        x.result = result;
        r.push_back(x);
    }
    return r;
}

e2e::ProcessResult autopilot(const std::string& care, const std::vector<std::string>& more = {}) {
    testsupport::TempDir home("tovren-proof");
    std::vector<std::string> args{"--headless", "--data-dir", home.path().string(), "--autopilot", care};
    args.insert(args.end(), more.begin(), more.end());
    // Thirty levels in one careful run take 70-75 s under the sanitizers: room for a busy machine.
    return e2e::runTovren(args, {}, {{"XDG_DATA_HOME", home.path().string()}}, 300000);
}

/// Seeds each proof is run with: the careless weave starts at another point of its swing for each.
constexpr int kSeeds = 4;

TEST(LevelProof, TheTableListsThirtyLevelsOrMore) { EXPECT_GE(levelCount(), 30); }

class CarelessLevel : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(CarelessLevel, LosesEveryCrateAndFails) {
    const auto [level, seed] = GetParam();
    const auto r = autopilot("0", {"--level", std::to_string(level), "--seed", std::to_string(seed)});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const auto lines = levelLines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0].level, level);
    EXPECT_EQ(lines[0].result, "failed") << r.out;
    EXPECT_EQ(lines[0].kept, 0) << r.out;
    EXPECT_GT(lines[0].carried, 0) << "it had crates to lose: " << r.out;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CarelessLevel,
                         ::testing::Combine(::testing::Range(1, levelCount() + 1), ::testing::Range(1, kSeeds + 1)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& p) {
                             return "Level" + std::to_string(std::get<0>(p.param)) + "Seed" +
                                    std::to_string(std::get<1>(p.param));
                         });

class CarefulDrive : public ::testing::TestWithParam<int> {};

// One run through the menu into every level in turn, as a player taps from level to level.
TEST_P(CarefulDrive, CompletesEveryLevelWithEveryCrate) {
    const auto r = autopilot("1", {"--seed", std::to_string(GetParam())});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const auto lines = levelLines(r.out);
    ASSERT_EQ(static_cast<int>(lines.size()), levelCount()) << r.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(lines[i].level, static_cast<int>(i) + 1);
        EXPECT_EQ(lines[i].result, "complete");
        EXPECT_GT(lines[i].carried, 0);
        EXPECT_EQ(lines[i].kept, lines[i].carried) << "every crate arrives: " << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySeed, CarefulDrive, ::testing::Range(1, kSeeds + 1),
                         [](const ::testing::TestParamInfo<int>& p) { return "Seed" + std::to_string(p.param); });

}  // namespace
