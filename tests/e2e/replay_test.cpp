// Determinism across processes and builds: the golden runs under tests/golden replay to the hashes
// they were recorded with (in this build, whichever it is), the same script gives the same hashes
// in two processes, and a run recorded in a window replays headless to the hash it ended with.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(TOVREN_CONTENT_DIR).parent_path() / "tests/golden";

std::vector<std::pair<std::string, std::string>> isolated(const testsupport::TempDir& home) {
    return {{"XDG_DATA_HOME", home.path().string()}, {"HOME", home.path().string()}};
}

/// The 16-digit state hash in `text` right after the first `after`, or empty.
std::string hashIn(const std::string& text, const std::string& after) {
    const auto at = text.find(after);
    if (at == std::string::npos || at + after.size() + 16 > text.size()) return {};
    const std::string h = text.substr(at + after.size(), 16);
    return h.find_first_not_of("0123456789abcdef") == std::string::npos ? h : std::string();
}

TEST(GoldenRuns, EachReplaysToTheHashesItWasRecordedWith) {
    int runs = 0;
    for (const auto& entry : fs::directory_iterator(kGolden)) {
        if (entry.path().extension() != ".script") continue;
        ++runs;
        const std::string name = entry.path().stem().string();
        const fs::path rec = kGolden / (name + ".rec");
        ASSERT_TRUE(fs::exists(rec)) << name << ": no recording; run tools/rerecord " << name;
        testsupport::TempDir home("tovren-golden");
        const auto r = e2e::runTovren({"--headless", "--replay", rec.string(), "--verify"}, {}, isolated(home), 120000);
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err
                                 << "If the change to the simulation or the content is meant, run tools/rerecord " << name;
        EXPECT_NE(r.out.find(", as recorded"), std::string::npos) << name << ": " << r.out;
    }
    EXPECT_GE(runs, 2) << "the golden runs are missing from " << kGolden;
}

TEST(Determinism, TheSameScriptGivesTheSameHashesInTwoProcesses) {
    const fs::path script = kGolden / "yard_keys.script";
    std::string first;
    for (int i = 0; i < 2; ++i) {
        testsupport::TempDir home("tovren-twice");
        const auto r = e2e::runTovren({"--headless", "--scene", "Yard", "--seed", "7", "--script", script.string()}, {},
                                      isolated(home), 60000);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(hashIn(r.out, "\"hash\":\"").size(), 16u) << r.out;
        if (i == 0) first = r.out;
        else EXPECT_EQ(r.out, first) << "every reply, the hash with its parts among them, is the same";
    }
}

TEST(Determinism, ARunRecordedInAWindowReplaysHeadlessToTheHashItEndedWith) {
    testsupport::TempDir home("tovren-window");
    const fs::path rec = home.path() / "window.rec";
    const auto recorded = e2e::runTovren({"--scene", "Yard", "--frames", "90", "--record", rec.string()}, {},
                                         {{"XDG_DATA_HOME", home.path().string()}, {"HOME", home.path().string()},
                                          {"SDL_VIDEODRIVER", "offscreen"}},
                                         60000);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string ended = hashIn(recorded.out, "state hash ");
    ASSERT_EQ(ended.size(), 16u) << recorded.out;
    // The wall clock's frames add up to other than 90 fixed steps.
    EXPECT_EQ(recorded.out.find("1.500 s of game time"), std::string::npos) << recorded.out;

    const auto replayed = e2e::runTovren({"--headless", "--replay", rec.string(), "--verify"}, {}, isolated(home), 60000);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, "tovren: replayed 90 frames, state hash " + ended + ", as recorded\n") << replayed.err;
}

TEST(Recording, AFileThatCannotBeWrittenIsSaidSoAndFailsTheRun) {
    testsupport::TempDir home("tovren-record");
    struct Case {
        std::string file;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {(home.path() / "no-such-folder" / "run.rec").string(), 2, "cannot write the recording"},
        {"/dev/full", 1, "could not be written in full"},
    };
    for (const Case& c : cases) {
        const auto r = e2e::runTovren({"--headless", "--frames", "10", "--record", c.file}, {}, isolated(home));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.file << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": " << r.err;
    }
}

}  // namespace
