// Crash consistency of the settings store: the game is killed with SIGKILL at random points while
// it writes progress, round after round into the same store. Afterwards the store opens as it is
// (nothing moved aside), every value is the one it held before the round or the one the round
// wrote, the writes that survive are the first ones made, in order, and every write the game had
// answered is among them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "engine/store/settings.h"
#include "tests/e2e/process.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;

constexpr int kRounds = 50;
constexpr int kInts = 12, kFloats = 4, kStrings = 4;

struct Write {
    std::string key;
    Json value;
};

/// What round `r` writes, in order: ints, floats and texts (a longer text spans more of a page).
std::vector<Write> roundWrites(int r) {
    std::vector<Write> w;
    for (int i = 0; i < kInts; ++i) w.push_back({"progress_" + std::to_string(i), r * 100 + i});
    for (int i = 0; i < kFloats; ++i) w.push_back({"best_time_" + std::to_string(i), r + 0.25 * i});
    for (int i = 0; i < kStrings; ++i)
        w.push_back({"truck_" + std::to_string(i), "round " + std::to_string(r) + " " + std::string(static_cast<std::size_t>(200 + 50 * i), 'x')});
    return w;
}

/// The stored value of `key` in the scene-file form, or null when absent.
Json stored(const engine::Settings& s, const std::string& key) {
    const auto kind = s.kindOf(key);
    if (!kind) return nullptr;
    switch (*kind) {
        case engine::Settings::Kind::Int: return s.getInt(key, 0);
        case engine::Settings::Kind::Float: return static_cast<double>(s.getFloat(key, 0.f));
        case engine::Settings::Kind::String: return s.getString(key, "");
    }
    return nullptr;
}

TEST(StoreCrash, KilledDuringWritesEveryValueIsOldOrNewAndTheStoreOpens) {
    testsupport::TempDir home("tovren-crash"), data("tovren-crash-data");
    const std::vector<std::pair<std::string, std::string>> env = {{"XDG_DATA_HOME", home.path().string()},
                                                                  {"HOME", home.path().string()}};
    std::mt19937 rng(20261223);
    std::vector<Json> old(kInts + kFloats + kStrings, nullptr);
    int killedMidway = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<Write> writes = roundWrites(round);
        std::string input;
        for (const Write& w : writes)
            input += Json{{"cmd", "settings"}, {"key", w.key}, {"value", w.value}, {"kind", w.value.is_number_float() ? "float" : w.value.is_string() ? "string" : "int"}}.dump() + "\n";
        // Killed after a random number of answered writes, a random moment into the next one; a
        // few rounds die before the first answer, while the store is still being opened.
        const std::size_t after = std::uniform_int_distribution<std::size_t>(0, writes.size() - 1)(rng);
        const int delayUs = std::uniform_int_distribution<int>(0, 4000)(rng);
        auto answered = [](const e2e::ProcessResult& r) { return std::count(r.out.begin(), r.out.end(), '\n'); };
        const auto r = e2e::runTovren({"--headless", "--automation", "--data-dir", data.path().string()}, input, env,
                                      30000, {}, [&](const e2e::ProcessResult& sofar) {
                                          if (static_cast<std::size_t>(answered(sofar)) < after) return false;
                                          std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                                          return true;
                                      });
        ASSERT_FALSE(r.timedOut);
        const auto replies = e2e::lines(r.out);
        for (const auto& line : replies) ASSERT_EQ(Json::parse(line)["ok"], true) << line;
        killedMidway += r.exitCode == 128 + SIGKILL && replies.size() < writes.size();

        std::string error;
        auto s = engine::Settings::open(data.path(), &error);
        ASSERT_TRUE(s) << error;
        ASSERT_TRUE(s->movedAside().empty()) << "the store was damaged: moved to " << s->movedAside();
        std::size_t newOnes = 0;
        bool prefix = true;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const Json now = stored(*s, writes[i].key);
            const bool isNew = now == writes[i].value;
            ASSERT_TRUE(isNew || now == old[i]) << writes[i].key << " holds " << now << ", neither the old " << old[i]
                                                << " nor the new value";
            if (isNew && !prefix) ADD_FAILURE() << writes[i].key << " was saved after an earlier write was lost";
            if (isNew && prefix) ++newOnes;
            prefix = prefix && isNew;
            old[i] = now;
        }
        EXPECT_GE(newOnes, replies.size()) << "a write the game had answered was lost";
    }
    EXPECT_GT(killedMidway, kRounds / 2) << "most rounds must die in the middle of their writes";
}

}  // namespace
