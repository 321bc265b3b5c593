// Recording a run and playing it again, in-process: the state hash, a recording made in a window
// with the wall clock's frame times replayed headless, the first difference named, and files that
// are refused before anything plays.
#include "app/replay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "app/program.h"
#include "app/recorder.h"
#include "app/recording.h"
#include "app/state_hash.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/store/settings.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Driven {
    app::Program& program;
    app::Automation& automation;
    app::Recorder& recorder;
    /// Runs a request as the runners do: handed to the recorder first.
    std::string request(const std::string& line) {
        recorder.command(line);
        return automation.handle(line);
    }
};

/// Records a run of the Yard into `file`: `body` drives it. Answers the `hash` reply at the end.
std::string record(const fs::path& file, const fs::path& data, app::Display display,
                   const std::function<void(Driven&)>& body, const std::string& scene = "Yard",
                   const std::string& ads = {}) {
    {
        // Something already in the store is part of what a replay must start from.
        auto store = engine::Settings::open(data);
        EXPECT_TRUE(store);
        if (store) store->setInt("total_coin", 120);
    }
    std::string why;
    auto recorder = app::Recorder::create(file, &why);
    EXPECT_TRUE(recorder) << why;
    if (!recorder) return {};
    app::ProgramConfig config;
    config.dataFolder = data;
    config.scene = scene;
    config.ads = ads;
    config.display = display;
    config.beforeFirstScene = [&](app::Program& p) {
        app::RecordingStart start;
        start.contentDigest = app::contentDigest(p.contentFolder());
        start.scene = scene;
        start.ads = ads;
        start.window = p.window() != nullptr;
        recorder->begin(p, start);
    };
    app::StartError error;
    auto program = app::Program::start(config, error);
    EXPECT_TRUE(program) << error.message;
    if (!program) return {};
    app::Automation automation(program->engine(), [&] { program->fixedFrame(); });
    Driven run{*program, automation, *recorder};
    body(run);
    const std::string hash = automation.handle(R"({"cmd":"hash"})");
    EXPECT_TRUE(recorder->finish(&why)) << why;
    return hash;
}

struct Replayed {
    int code;
    std::string out, err;
};

Replayed replay(const fs::path& file, bool verify, const fs::path& content = {}) {
    app::ReplayConfig rc;
    rc.file = file;
    rc.verify = verify;
    rc.contentFolder = content;
    std::ostringstream out, err;
    const int code = app::runReplay(rc, out, err);
    return {code, out.str(), err.str()};
}

void drive(Driven& r) {
    r.request(R"({"cmd":"step","frames":40})");
    r.request(R"({"cmd":"drive","throttle":1})");
    r.request(R"({"cmd":"step","frames":20})");
    // A key takes over from the drive command, as a driver that moves does.
    r.request(R"({"cmd":"key","name":"right","action":"press"})");
    r.request(R"({"cmd":"step","frames":25})");
    r.request(R"({"cmd":"settings","key":"level_pass","value":3})");
    r.request(R"({"cmd":"key","name":"right","action":"release"})");
    r.request(R"({"cmd":"step","frames":25})");
}

std::string hashOf(const std::string& reply) {
    const auto at = reply.find("\"hash\":\"");
    return at == std::string::npos ? std::string() : reply.substr(at + 8, 16);
}

std::vector<unsigned char> bytesOf(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& f, const std::vector<unsigned char>& bytes) {
    std::ofstream out(f, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Puts a right checksum on changed contents, as a file made by hand would have.
void reseal(std::vector<unsigned char>& bytes) {
    app::Fnv64 sum;
    sum.bytes(bytes.data(), bytes.size() - 8);
    const std::uint64_t v = sum.get();
    std::memcpy(bytes.data() + bytes.size() - 8, &v, 8);
}

TEST(Replay, ARecordedDriveReplaysHeadlessToTheHashTheRunEndedWith) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "yard.rec";
    const std::string reply = record(file, dir.path() / "store", app::Display::Headless, drive);
    const std::string hash = hashOf(reply);
    ASSERT_EQ(hash.size(), 16u) << reply;

    const Replayed r = replay(file, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "tovren: replayed 110 frames, state hash " + hash + ", as recorded\n") << r.err;
    // The player's store stays as the run left it: the replay had a store of its own.
    auto store = engine::Settings::open(dir.path() / "store");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("level_pass", 0), 3);
}

TEST(Replay, ARunInAWindowWithTheWallClocksFrameTimesReplaysHeadlessToTheSameHash) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "window.rec";
    std::set<double> deltas;
    const std::string reply = record(file, dir.path() / "store", app::Display::Window, [&](Driven& r) {
        ASSERT_NE(r.program.window(), nullptr) << "no window under SDL's offscreen driver";
        r.request(R"({"cmd":"drive","throttle":1,"steer":0.3})");
        for (int i = 0; i < 90; ++i) {
            // Uneven frames, as a busy machine gives them.
            std::this_thread::sleep_for(std::chrono::microseconds(500 + (i * 2377) % 9000));
            r.program.frame();
            deltas.insert(r.program.engine().clock().unscaledDeltaTime);
            if (i == 45) r.request(R"({"cmd":"drive","throttle":0,"brake":1})");
        }
    });
    EXPECT_GT(deltas.size(), 20u) << "the frames were not of varying length";
    const Replayed r = replay(file, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "tovren: replayed 90 frames, state hash " + hashOf(reply) + ", as recorded\n") << r.err;
}

TEST(Replay, FingersOnTheTouchControlsAreRecordedAndReplayed) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "touch.rec";
    float speed = 0;
    const std::string reply = record(
        file, dir.path() / "store", app::Display::Headless,
        [&](Driven& r) {
            r.request(R"({"cmd":"step","frames":5})");
            auto centre = [&](const char* path) {
                const auto f = nlohmann::json::parse(r.request(std::string(R"({"cmd":"find","path":")") + path + R"("})"));
                EXPECT_TRUE(f.contains("rect")) << f.dump();
                const auto& rc = f["rect"];
                return glm::vec2(rc[0].get<float>() + rc[2].get<float>() / 2, rc[1].get<float>() + rc[3].get<float>() / 2);
            };
            const glm::vec2 go = centre("/LevelUI/Controls/TouchControls/throttleBtn");
            const glm::vec2 right = centre("/LevelUI/Controls/TouchControls/rightBtn");
            engine::Input& in = r.program.engine().input();
            in.queueTouch(0, go, true);  // further fingers, as the window gives them
            r.request(R"({"cmd":"step","frames":60})");
            in.queueTouch(2, right, true);
            r.request(R"({"cmd":"step","frames":30})");
            speed = nlohmann::json::parse(r.request(R"({"cmd":"levelInfo"})"))["truck"]["speed"].get<float>();
            in.queueTouch(2, right, false);
            in.queueTouch(0, go, false);
            r.request(R"({"cmd":"step","frames":10})");
        },
        "level_builder_1");
    EXPECT_GT(speed, 1.f) << "the finger on GO drove the truck";
    const Replayed r = replay(file, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "tovren: replayed 105 frames, state hash " + hashOf(reply) + ", as recorded\n") << r.err;
}

TEST(Replay, VerifyNamesTheFirstCheckpointThatDiffersAndTheObjectThere) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "yard.rec";
    record(file, dir.path() / "store", app::Display::Headless, drive);
    // The same file, but the drive at frame 40 asks for no throttle.
    auto bytes = bytesOf(file);
    const std::string from = R"({"cmd":"drive","throttle":1})", to = R"({"cmd":"drive","throttle":0})";
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    std::copy(to.begin(), to.end(), at);
    reseal(bytes);
    write(file, bytes);

    const Replayed r = replay(file, true);
    EXPECT_EQ(r.code, app::kReplayMismatchExitCode);
    EXPECT_NE(r.err.find("differs from the recording at frame 60 (the state last matched at frame 30)"), std::string::npos)
        << r.err;
    // An object of the scene, not the clocks or the store, is named first; the truck is among them.
    EXPECT_NE(r.err.find("first in '/"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/Hauler"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("'clock'"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Without --verify it plays to the end and says the hashes part.
    const Replayed plain = replay(file, false);
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_NE(plain.out.find("(the recording ended with "), std::string::npos) << plain.out;
}

TEST(Replay, FilesThatAreNotWholeOrOfAnotherVersionAreRefusedBeforeAnythingPlays) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path good = dir.path() / "good.rec";
    record(good, dir.path() / "store", app::Display::Headless, drive);
    const auto bytes = bytesOf(good);
    ASSERT_GT(bytes.size(), 200u);
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "is not a recording of this game"},
        {"another file", [](auto& b) { b.assign({'{', '}', '\n'}); }, "is not a recording of this game"},
        {"a later version", [](auto& b) { b[8] = static_cast<unsigned char>(app::kRecordingVersion + 1); },
         "this build reads version " },
        {"cut in half", [](auto& b) { b.resize(b.size() / 2); }, "is cut short or damaged"},
        {"checksum cut off", [](auto& b) { b.resize(b.size() - 3); }, "is cut short"},
        {"a frame's delta changed", [](auto& b) {
             const auto f = std::find(b.begin() + 60, b.end(), 'F');
             *(f + 3) ^= 0x10;
         }, "is damaged: its checksum does not match"},
        {"an unknown record", [](auto& b) {
             const auto f = std::find(b.begin() + 60, b.end(), 'F');
             *f = 'Z';
         }, "is damaged: an unknown record 'Z'"},
        {"bytes after the end", [](auto& b) { b.insert(b.end(), {0, 0, 0, 0}); }, "is damaged"},
    };
    for (const Case& c : cases) {
        auto changed = bytes;
        c.change(changed);
        const fs::path file = dir.path() / "bad.rec";
        write(file, changed);
        const Replayed r = replay(file, true);
        EXPECT_EQ(r.code, 2) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << c.what << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
    }
    EXPECT_NE(replay(dir.path() / "missing.rec", true).err.find("cannot be read"), std::string::npos);
}

TEST(Replay, TheSmallFilesBesideTheStoreAreKeptAndPutBackInsideTheReplaysFolder) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path data = dir.path() / "store", file = dir.path() / "menu.rec";
    fs::create_directories(data);
    // A consent answer from an earlier run: with the question asked in a dialog, only this answers it.
    std::ofstream(data / "tracking-consent.txt") << "3\n";
    const std::string ads = R"({"consent":{"mode":"dialog"}})";
    const std::string reply = record(file, data, app::Display::Headless,
                                     [](Driven& r) { r.request(R"({"cmd":"step","frames":300})"); }, "Menu", ads);
    app::Recording rec;
    std::string why;
    ASSERT_TRUE(app::readRecording(file, rec, &why)) << why;
    ASSERT_EQ(rec.start.files.size(), 1u);
    EXPECT_EQ(rec.start.files[0].path, "tracking-consent.txt");
    EXPECT_EQ(rec.start.files[0].contents, "3\n");
    const Replayed r = replay(file, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(hashOf(reply)), std::string::npos) << r.out;

    // A file whose kept path would climb out of the replay's folder is refused as damaged.
    auto bytes = bytesOf(file);
    const std::string from = "tracking-consent.txt", to = "../../../../etc/x.tx";
    ASSERT_EQ(from.size(), to.size());
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    std::copy(to.begin(), to.end(), at);
    reseal(bytes);
    write(file, bytes);
    const Replayed bad = replay(file, true);
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("outside the data folder"), std::string::npos) << bad.err;
}

TEST(Replay, ARecordingOfOtherContentIsRefusedNamingBothDigests) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "yard.rec";
    record(file, dir.path() / "store", app::Display::Headless, drive);
    const fs::path content = dir.path() / "content";
    fs::copy(app::Program::defaultContentFolder(), content, fs::copy_options::recursive);
    const Replayed same = replay(file, true, content);
    EXPECT_EQ(same.code, 0) << "a copy of the same content replays: " << same.err;
    std::ofstream(content / "build.json", std::ios::app) << "\n";
    const Replayed r = replay(file, true, content);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("was made with other content"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("record it again"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

TEST(StateHash, PartsNarrowAChangeAndASubtreeAnswersItsPartsFigure) {
    testsupport::TempDir dir("tovren-hash");
    app::ProgramConfig config;
    config.dataFolder = dir.path();
    config.scene = "Yard";
    app::StartError error;
    auto program = app::Program::start(config, error);
    ASSERT_TRUE(program) << error.message;
    engine::Engine& e = program->engine();
    e.frame();
    app::StateHasher hasher;
    auto partsNow = [&] {
        std::map<std::string, std::uint64_t> m;
        const std::uint64_t total = hasher.hash(e, &program->settings());
        for (const auto& p : hasher.parts()) m[std::string(p.name)] = p.hash;
        m["total"] = total;
        return m;
    };
    const auto before = partsNow();
    ASSERT_TRUE(before.count("/Hauler")) << "the truck is a root of the yard";
    EXPECT_EQ(hasher.subtree(*e.world().findPath("/Hauler")), before.at("/Hauler"));
    EXPECT_EQ(partsNow(), before) << "hashing changes nothing";

    // Each change shows in the total and in its own part only.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* part;
    };
    const Case cases[] = {
        {"a store write", [&] { program->settings().setInt("level_pass", 7); }, "settings"},
        {"a queued draw", [&] { e.random().queue(0.25); }, "random"},
        {"the time scale", [&] { e.clock().timeScale = 0.5f; }, "clock"},
        {"a tag", [&] { e.world().findPath("/Sun")->setTag("Lamp"); }, "/Sun"},
        {"a camera moved", [&] { e.world().findPath("/Camera")->transform().setLocalPosition({0.f, 9.f, 0.f}); }, "/Camera"},
    };
    auto last = before;
    for (const Case& c : cases) {
        c.change();
        const auto now = partsNow();
        EXPECT_NE(now.at("total"), last.at("total")) << c.what;
        for (const auto& [name, h] : now) {
            if (name == "total" || !last.count(name)) continue;
            // The part itself and the subtrees holding it change; nothing else does.
            if (name == c.part || std::string(c.part).starts_with(name + "/")) {
                EXPECT_NE(h, last.at(name)) << c.what << " " << name;
            } else {
                EXPECT_EQ(h, last.at(name)) << c.what << " " << name;
            }
        }
        last = now;
    }
}

}  // namespace
