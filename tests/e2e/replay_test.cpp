// Determinism across processes and builds: the golden runs under tests/golden replay to the hashes
// they were recorded with (in this build, whichever it is), the same script gives the same hashes
// in two processes, and a run recorded in a window replays headless to the hash it ended with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/replay/recording.h"
#include "tests/e2e/process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The folder is found relative to the content folder: /src/content leads to /src/tests/golden.
const fs::path kGolden = fs::path(TOVREN_CONTENT_DIR).parent_path() / "tests/golden";

using e2e::isolated;

/// The 16-digit state hash in `text` right after the first `after`, or empty.
std::string hashIn(const std::string& text, const std::string& after) {
    const auto at = text.find(after);
    // Without this bound substr would quietly return fewer than 16 characters when the text ends
    // early, and a short run of hex digits would pass as a hash.
    if (at == std::string::npos || at + after.size() + 16 > text.size()) return {};
    const std::string h = text.substr(at + after.size(), 16);
    return h.find_first_not_of("0123456789abcdef") == std::string::npos ? h : std::string();
}

TEST(GoldenRuns, EachReplaysToTheHashesItWasRecordedWith) {
    int runs = 0;
    for (const auto& entry : fs::directory_iterator(kGolden)) {
        // The script file stands for the run; its stem then names the .rec and .summary that must
        // lie beside it.
        if (entry.path().extension() != ".script") continue;
        ++runs;
        const std::string name = entry.path().stem().string();
        const fs::path rec = kGolden / (name + ".rec");
        ASSERT_TRUE(fs::exists(rec)) << name << ": no recording; run tools/rerecord " << name;
        // A new home for each replay keeps settings saved by one run from reaching the next.
        testsupport::TempDir home("tovren-golden");
        const auto r = e2e::runTovren({"--headless", "--replay", rec.string(), "--verify"}, {}, isolated(home), 120000);
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err
                                 << "If the change to the simulation or the content is meant, run tools/rerecord " << name;
        EXPECT_NE(r.out.find(", as recorded"), std::string::npos) << name << ": " << r.out;
        // The summary beside it tells a review what the recording is; it must say what it plays.
        std::map<std::string, std::string> summary;
        // A line splits at its first ": ", so "frames: 90" stores "90" under "frames"; lines that
        // start with # or have no ": " are passed over.
        std::ifstream in(kGolden / (name + ".summary"));
        ASSERT_TRUE(in) << name << ": no summary; run tools/rerecord " << name;
        for (std::string line; std::getline(in, line);)
            if (const auto colon = line.find(": "); line[0] != '#' && colon != std::string::npos)
                summary[line.substr(0, colon)] = line.substr(colon + 2);
        EXPECT_EQ(hashIn(r.out, "state hash "), summary["final hash"]) << name << ": " << r.out;
        // The frame count is compared as text inside the whole phrase, so a summary of 90 is not
        // satisfied by a replay of 190.
        EXPECT_NE(r.out.find("replayed " + summary["frames"] + " frames"), std::string::npos) << name << ": " << r.out;
    }
    // An empty folder would run the loop zero times and pass, hence the minimum count.
    EXPECT_GE(runs, 2) << "the golden runs are missing from " << kGolden;
}

/// Rewrites the scene file `file` with its first root object renamed: an edit a run that loads it
/// would see.
void renameFirstRoot(const fs::path& file) {
    std::ifstream in(file);
    // ordered_json keeps the keys in file order, so the rewrite does not also reshuffle the scene.
    nlohmann::ordered_json scene = nlohmann::ordered_json::parse(in);
    in.close();
    auto& roots = scene.at("objects");
    // ASSERT_ macros return from the enclosing function without a value, which is why this helper
    // is void.
    ASSERT_FALSE(roots.empty()) << file;
    // A root without a name is treated as having an empty one, so the edit works on it too.
    roots[0]["name"] = roots[0].value("name", std::string()) + " edited";
    std::ofstream(file) << scene.dump(1);
}

// Runs each recording twice against edited copies of the content: first with a scene changed that
// its file list does not name, then with one that it does name.
TEST(GoldenRuns, EachVerifiesAfterAnEditToASceneItDoesNotLoadAndIsRefusedAfterOneToASceneItDoes) {
    int runs = 0;
    for (const auto& entry : fs::directory_iterator(kGolden)) {
        if (entry.path().extension() != ".rec") continue;
        ++runs;
        const std::string name = entry.path().stem().string();
        app::Recording rec;
        std::string why;
        ASSERT_TRUE(app::readRecording(entry.path(), rec, &why)) << why;
        const auto& read = rec.content.files;
        auto reads = [&](const std::string& f) { return std::find(read.begin(), read.end(), f) != read.end(); };
        // Each ends up holding the last scene of its kind that the directory listing gave, so
        // which scene is edited can vary between machines.
        std::string unread, loaded;
        for (const auto& scene : fs::directory_iterator(fs::path(TOVREN_CONTENT_DIR) / "scenes")) {
            const std::string f = "scenes/" + scene.path().filename().string();
            (reads(f) ? loaded : unread) = f;
        }
        // Both kinds are needed: with an empty name the edit would be aimed at the content folder
        // itself instead of a scene file.
        ASSERT_FALSE(unread.empty()) << name << " loads every scene";
        ASSERT_FALSE(loaded.empty()) << name << " loads no scene";
        for (const bool editLoaded : {false, true}) {
            // The copy is made anew inside this loop, so the second edit starts from unedited
            // content and the source tree is never written.
            testsupport::TempDir dir("tovren-golden-edit");
            const fs::path content = dir.path() / "content";
            fs::copy(TOVREN_CONTENT_DIR, content, fs::copy_options::recursive);
            renameFirstRoot(content / (editLoaded ? loaded : unread));
            auto env = isolated(dir);
            // Points the child at the edited copy; isolated() sets just the home and data folders.
            env.emplace_back("TOVREN_CONTENT", content.string());
            const auto r = e2e::runTovren({"--headless", "--replay", entry.path().string(), "--verify"}, {}, env, 120000);
            if (editLoaded) {
                // The exit code and the message are both checked, so a failure for some other
                // reason does not count as the expected refusal.
                EXPECT_EQ(r.exitCode, 2) << name << " after an edit to " << loaded << ", which it loads: " << r.out;
                EXPECT_NE(r.err.find("was made with other content"), std::string::npos) << name << ": " << r.err;
            } else {
                EXPECT_EQ(r.exitCode, 0) << name << " after an edit to " << unread << ", which it does not load: " << r.err;
                EXPECT_NE(r.out.find(", as recorded"), std::string::npos) << name << ": " << r.out;
            }
        }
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
        // Two outputs that both lack a hash could still be equal, so its presence is established
        // before they are compared.
        ASSERT_EQ(hashIn(r.out, "\"hash\":\"").size(), 16u) << r.out;
        if (i == 0) first = r.out;
        else EXPECT_EQ(r.out, first) << "every reply, the hash with its parts among them, is the same";
    }
}

TEST(Determinism, ARunRecordedInAWindowReplaysHeadlessToTheHashItEndedWith) {
    testsupport::TempDir home("tovren-window");
    const fs::path rec = home.path() / "window.rec";
    // The offscreen video driver lets SDL open a window on a machine without a display, so this
    // run takes the windowed path.
    const auto recorded = e2e::runTovren({"--scene", "Yard", "--frames", "90", "--record", rec.string()}, {},
                                         {{"XDG_DATA_HOME", home.path().string()}, {"HOME", home.path().string()},
                                          {"SDL_VIDEODRIVER", "offscreen"}},
                                         60000);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    // The hash the recording run printed at its end becomes the expected value for the replay.
    const std::string ended = hashIn(recorded.out, "state hash ");
    ASSERT_EQ(ended.size(), 16u) << recorded.out;
    // The wall clock's frames add up to other than 90 fixed steps.
    EXPECT_EQ(recorded.out.find("1.500 s of game time"), std::string::npos) << recorded.out;

    const auto replayed = e2e::runTovren({"--headless", "--replay", rec.string(), "--verify"}, {}, isolated(home), 60000);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    // Comparing all of stdout pins the frame count, the hash and the verdict at once, and shows
    // that nothing else was printed.
    EXPECT_EQ(replayed.out, "tovren: replayed 90 frames, state hash " + ended + ", as recorded\n") << replayed.err;
}

TEST(Recording, AFileThatCannotBeWrittenIsSaidSoAndFailsTheRun) {
    testsupport::TempDir home("tovren-record");
    struct Case {
        std::string file;
        int exitCode;
        const char* says;
    };
    // The two cases fail at different moments: a file in a missing folder cannot be created at
    // all, while /dev/full opens normally and then refuses the data with "no space left". That is
    // why the exit codes differ, 2 and 1.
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
