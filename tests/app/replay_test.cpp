// Recording a run and playing it again, in-process: the state hash, a recording made in a window
// with the wall clock's frame times replayed headless, the first difference named, and files that
// are refused before anything plays.
#include "app/replay/replay.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "app/protocol/automation.h"
#include "app/shell/program.h"
#include "app/replay/recorder.h"
#include "app/replay/recording.h"
#include "app/shell/signals.h"
#include "app/protocol/state_hash.h"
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
    config.beforeFirstScene = [&](app::GameRun& p) {
        app::RecordingStart start;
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
    rc.start = app::Program::startRun;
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

// The pointer as the window gives it: a move and a held press on GO, each at a point whose x and
// y differ. The recording keeps each event's coordinates as they came, and the replay presses GO
// where the run did (a press swapped to (y, x) would land off the screen and the truck stay put).
TEST(Replay, ThePointerIsRecordedWhereItWasAndReplayedThere) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "pointer.rec";
    glm::vec2 go{0.f};
    float speed = 0;
    const std::string reply = record(
        file, dir.path() / "store", app::Display::Headless,
        [&](Driven& r) {
            r.request(R"({"cmd":"step","frames":5})");
            const auto f = nlohmann::json::parse(r.request(R"({"cmd":"find","path":"/LevelUI/Controls/TouchControls/throttleBtn"})"));
            ASSERT_TRUE(f.contains("rect")) << f.dump();
            const auto& rc = f["rect"];
            go = {rc[0].get<float>() + rc[2].get<float>() / 2, rc[1].get<float>() + rc[3].get<float>() / 2};
            ASSERT_NE(go.x, go.y);
            engine::Input& in = r.program.engine().input();
            in.queuePointer({123.f, 456.f}, std::nullopt);
            r.request(R"({"cmd":"step","frames":2})");
            in.queuePointer(go, true);
            r.request(R"({"cmd":"step","frames":60})");
            speed = nlohmann::json::parse(r.request(R"({"cmd":"levelInfo"})"))["truck"]["speed"].get<float>();
            in.queuePointer(go, false);
            r.request(R"({"cmd":"step","frames":10})");
        },
        "level_builder_1");
    EXPECT_GT(speed, 1.f) << "the press on GO drove the truck";

    app::Recording rec;
    std::string why;
    ASSERT_TRUE(app::readRecording(file, rec, &why)) << why;
    std::vector<std::pair<glm::vec2, int>> pointer;  // where, and 1 down, 0 up, -1 a move
    for (const app::RecordedEvent& e : rec.events)
        if (e.kind == static_cast<std::uint8_t>(engine::Input::EventKind::Pointer))
            pointer.emplace_back(glm::vec2(e.x, e.y), e.hasButton ? int(e.down) : -1);
    EXPECT_EQ(pointer, (std::vector<std::pair<glm::vec2, int>>{{{123.f, 456.f}, -1}, {go, 1}, {go, 0}}));

    const Replayed r = replay(file, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "tovren: replayed 77 frames, state hash " + hashOf(reply) + ", as recorded\n") << r.err;
}

// In a window the touch controls wait for a touch screen's first finger, which the window gives as
// the pointer: the recording must keep that a finger came (a page on a phone is such a window), or
// the replay keeps the controls hidden, the finger on GO misses them and the runs part.
TEST(Replay, TheFirstFingerOfAWindowsTouchScreenShowsTheTouchControlsInTheReplayToo) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "window-touch.rec";
    bool hiddenBefore = false, shownAfter = false;
    float speed = 0;
    const std::string reply = record(
        file, dir.path() / "store", app::Display::Window,
        [&](Driven& r) {
            ASSERT_NE(r.program.window(), nullptr) << "no window under SDL's offscreen driver";
            r.request(R"({"cmd":"step","frames":5})");
            auto shown = [&] {
                return nlohmann::json::parse(r.request(R"({"cmd":"find","path":"/LevelUI/Controls/TouchControls/throttleBtn"})"))
                    ["activeInHierarchy"].get<bool>();
            };
            hiddenBefore = !shown();
            // Where GO lies once shown: the layout holds while hidden.
            const auto f = nlohmann::json::parse(r.request(R"({"cmd":"find","path":"/LevelUI/Controls/TouchControls/throttleBtn"})"));
            const auto& rc = f["rect"];
            const glm::vec2 go(rc[0].get<float>() + rc[2].get<float>() / 2, rc[1].get<float>() + rc[3].get<float>() / 2);
            engine::Input& in = r.program.engine().input();
            // A first tap, as the window gives a finger down and up: the first finger is the pointer.
            in.noteTouch();
            in.queuePointer(go, true);
            r.request(R"({"cmd":"step","frames":1})");
            in.queuePointer(go, false);
            r.request(R"({"cmd":"step","frames":2})");
            shownAfter = shown();
            in.noteTouch();  // then a finger held on GO
            in.queuePointer(go, true);
            r.request(R"({"cmd":"step","frames":60})");
            speed = nlohmann::json::parse(r.request(R"({"cmd":"levelInfo"})"))["truck"]["speed"].get<float>();
            in.queuePointer(go, false);
            r.request(R"({"cmd":"step","frames":10})");
        },
        "level_builder_1");
    EXPECT_TRUE(hiddenBefore) << "in a window the touch controls wait for a touch";
    EXPECT_TRUE(shownAfter) << "the first finger shows them";
    const Replayed r = replay(file, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "tovren: replayed 78 frames, state hash " + hashOf(reply) + ", as recorded\n") << r.err;
    EXPECT_GT(speed, 1.f) << "the finger on GO drove the truck";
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

/// Byte offsets of the start record's fields in a recording (it follows the 12-byte header).
struct StartFields {
    std::size_t scene = 21,  // header, type byte, u64 seed
                 ads = 0, window = 0, width = 0, height = 0, step = 0, version = 0, keys = 0, end = 0;
    explicit StartFields(const std::vector<unsigned char>& b) {
        ads = scene + 4 + lengthAt(b, scene);
        window = ads + 4 + lengthAt(b, ads);
        width = window + 1;
        height = width + 4;
        step = height + 4;
        version = step + 8 + 4;
        keys = version + 4 + lengthAt(b, version);
        end = keys + 4;
        for (std::uint32_t i = 0, n = lengthAt(b, keys); i < n; ++i) {
            end += 4 + lengthAt(b, end);
            const unsigned char kind = b[end++];
            end += kind == 2 ? 4 + lengthAt(b, end) : 4;
        }
        const std::uint32_t files = lengthAt(b, end);
        end += 4;
        for (std::uint32_t i = 0; i < 2 * files; ++i) end += 4 + lengthAt(b, end);
    }
    static std::uint32_t lengthAt(const std::vector<unsigned char>& b, std::size_t at) {
        std::uint32_t n = 0;
        std::memcpy(&n, b.data() + at, 4);
        return n;
    }
};

/// Replaces the str field at `at` with `text`.
void replaceText(std::vector<unsigned char>& b, std::size_t at, const std::string& text) {
    const std::uint32_t old = StartFields::lengthAt(b, at), n = static_cast<std::uint32_t>(text.size());
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4 + old));
    const auto* length = reinterpret_cast<const unsigned char*>(&n);
    std::vector<unsigned char> field(length, length + 4);
    field.insert(field.end(), text.begin(), text.end());
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), field.begin(), field.end());
}

template <class T>
void put(std::vector<unsigned char>& b, std::size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}

/// The size of the end record of `file` (type, frame, hash, parts).
std::size_t endRecordBytes(const fs::path& file) {
    app::Recording rec;
    std::string why;
    EXPECT_TRUE(app::readRecording(file, rec, &why)) << why;
    std::size_t n = 1 + 8 + 8 + 4;
    for (const auto& p : rec.end.parts) n += 1 + 4 + p.name.size() + 8;
    return n;
}

/// Where the first frame record begins (the requests before it hold no 'F').
std::size_t firstFrame(const std::vector<unsigned char>& b) {
    return static_cast<std::size_t>(std::find(b.begin() + static_cast<std::ptrdiff_t>(StartFields(b).end), b.end(), 'F') - b.begin());
}

TEST(Replay, FilesThatAreNotWholeOrOfAnotherVersionAreRefusedBeforeAnythingPlays) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path good = dir.path() / "good.rec";
    record(good, dir.path() / "store", app::Display::Headless, drive);
    const auto bytes = bytesOf(good);
    ASSERT_GT(bytes.size(), 200u);
    const std::size_t endAt = bytes.size() - 8 - endRecordBytes(good);
    ASSERT_EQ(bytes[endAt], 'E');
    // The drive's first request comes right after the start record.
    const std::size_t request = StartFields(bytes).end, frame = firstFrame(bytes);
    ASSERT_EQ(bytes[request], 'C');
    ASSERT_LT(frame, endAt);
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> change;
        const char* says;
        bool sealed = false;  // given a right checksum afterwards, as a file made by hand would be
        const char* never = "did the run that wrote it not finish?";
    };
    const std::string readable = "this build reads formats " + std::to_string(app::kOldestRecordingVersion) + " to " +
                                 std::to_string(app::kRecordingVersion) + ")";
    const std::string newer = "was made by a newer build (format " + std::to_string(app::kRecordingVersion + 1) + ", " + readable,
                      older = "was made by an older build (format " + std::to_string(app::kOldestRecordingVersion - 1) + ", " + readable;
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "is not a recording of this game"},
        {"another file", [](auto& b) { b.assign({'{', '}', '\n'}); }, "is not a recording of this game"},
        {"a later version", [](auto& b) { b[8] = static_cast<unsigned char>(app::kRecordingVersion + 1); }, newer.c_str()},
        {"an earlier version", [](auto& b) { b[8] = static_cast<unsigned char>(app::kOldestRecordingVersion - 1); }, older.c_str()},
        // The recorder writes whole records: a run that stopped leaves a file ending between two.
        {"a run that did not finish", [&](auto& b) { b.resize(endAt); },
         "is cut short: its records stop at byte", false, "damaged"},
        {"cut off inside the end record", [&](auto& b) { b.resize(endAt + 10); },
         "is damaged or cut off inside a record: its end record at byte"},
        {"checksum cut off", [](auto& b) { b.erase(b.end() - 3, b.end()); }, "is cut short: its checksum is missing"},
        {"a frame's delta changed", [&](auto& b) { b[frame + 3] ^= 0x10; }, "is damaged: its checksum does not match"},
        {"an unknown record", [&](auto& b) { b[frame] = 'Z'; }, "is damaged: an unknown record 'Z'"},
        {"bytes after the end", [](auto& b) { b.insert(b.end(), {0, 0, 0, 0}); }, "is damaged"},
        {"a request's length field damaged", [&](auto& b) { b[request + 4] = 0x7f; },
         "is damaged: the length field at byte"},
        {"a request's length field damaged, resealed", [&](auto& b) { b[request + 1] += 1; }, "is damaged", true},
        {"a count of stored keys damaged", [](auto& b) { put(b, StartFields(b).keys, std::uint32_t{0xfffffff0}); },
         "is damaged: the count at byte"},
        {"a frame of an hour", [&](auto& b) { put(b, frame + 1, 3600.0); }, "is damaged: a frame of 3600 s at byte", true},
        {"a frame of no time", [&](auto& b) { put(b, frame + 1, 0.0); }, "is damaged: a frame of 0 s at byte", true},
    };
    for (const Case& c : cases) {
        auto changed = bytes;
        c.change(changed);
        if (c.sealed) reseal(changed);
        const fs::path file = dir.path() / "bad.rec";
        write(file, changed);
        const Replayed r = replay(file, true);
        EXPECT_EQ(r.code, 2) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find(c.never), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": one line: " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
    }
    EXPECT_NE(replay(dir.path() / "missing.rec", true).err.find("cannot be read: No such file"), std::string::npos);
}

// Files of the older formats this build reads (the same records; only builds from before touch
// events refuse the newer number) play as they did.
TEST(Replay, ARecordingOfAnOlderFormatThisBuildReadsPlaysAsRecorded) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "older.rec";
    const std::string reply = record(file, dir.path() / "store", app::Display::Headless, drive);
    auto bytes = bytesOf(file);
    ASSERT_EQ(bytes[8], app::kRecordingVersion);
    for (std::uint32_t v = app::kOldestRecordingVersion; v < app::kRecordingVersion; ++v) {
        put(bytes, 8, v);
        reseal(bytes);
        write(file, bytes);
        const Replayed r = replay(file, true);
        EXPECT_EQ(r.code, 0) << "format " << v << ": " << r.err;
        EXPECT_EQ(r.out, "tovren: replayed 110 frames, state hash " + hashOf(reply) + ", as recorded\n") << r.err;
    }
}

// What a start record asks that this build cannot do is damage of the recording, said as such: a
// replay takes no options of its own for these, so no option is named.
TEST(Replay, AStartRecordThatCannotBePlayedSaysWhatIsWrongWithTheRecording) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path good = dir.path() / "good.rec";
    record(good, dir.path() / "store", app::Display::Headless, [](Driven& r) { r.request(R"({"cmd":"step","frames":5})"); });
    const auto bytes = bytesOf(good);
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"a scene outside the build list", [](auto& b) { replaceText(b, StartFields(b).scene, "Nowhere"); },
         "is damaged: its start record names the first scene 'Nowhere', which is not in the build list"},
        {"a scene that cannot be a name", [](auto& b) { replaceText(b, StartFields(b).scene, "../Yard"); },
         "is damaged: its start record names a first scene that cannot be one ('../Yard')"},
        {"ad settings that do not apply", [](auto& b) { replaceText(b, StartFields(b).ads, R"({"fillRate":"lots"})"); },
         "is damaged: the ad settings in its start record do not apply: "},
        {"ad settings that are not JSON", [](auto& b) { replaceText(b, StartFields(b).ads, "{"); },
         "is damaged: the ad settings in its start record do not apply: "},
        {"no screen", [](auto& b) { put(b, StartFields(b).width, std::int32_t{0}); },
         "is damaged: its start record gives a screen of 0 x 720 pixels"},
        {"a frame step of an hour", [](auto& b) { put(b, StartFields(b).step, 3600.0); },
         "is damaged: its start record gives a frame step of 3600 s"},
    };
    for (const Case& c : cases) {
        auto changed = bytes;
        c.change(changed);
        reseal(changed);
        const fs::path file = dir.path() / "bad.rec";
        write(file, changed);
        const Replayed r = replay(file, true);
        EXPECT_EQ(r.code, 2) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("--"), std::string::npos) << c.what << ": names an option: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
    }
}

// What is not a file of a recording's size is refused at once, before a byte is read: an endless
// device, a pipe nobody writes to, a folder, a file bigger than any recording.
TEST(Replay, WhatIsNotAFileOfARecordingsSizeIsRefusedBeforeItIsRead) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path fifo = dir.path() / "pipe.rec", big = dir.path() / "big.rec";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream(big).put('T');
    }
    fs::resize_file(big, app::kMaxRecordingBytes + 1);  // sparse: nothing is written
    struct Case {
        fs::path file;
        std::string says;
    };
    const Case cases[] = {
        {"/dev/zero", "is not a recording: it is a character device, not a file"},
        {fifo, "is not a recording: it is a pipe, not a file"},
        {dir.path(), "is not a recording: it is a folder, not a file"},
        {big, "is not a recording: it is " + std::to_string(app::kMaxRecordingBytes + 1) +
                  " bytes, more than any recording can be (256 MiB)"},
    };
    for (const Case& c : cases) {
        const auto began = std::chrono::steady_clock::now();
        const Replayed r = replay(c.file, false);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2)) << c.file;
        EXPECT_EQ(r.code, 2) << c.file;
        EXPECT_EQ(r.err, "tovren: the recording '" + c.file.string() + "' " + c.says + "\n") << c.file;
        EXPECT_TRUE(r.out.empty()) << c.file;
    }
}

// A data folder may be any folder (--data-dir ~): only the files the game itself writes there and
// reads back travel in a recording, by name, and of those only a plain file of the game's size.
TEST(Replay, OnlyTheDataFilesTheGameWritesAreKeptAndPutBackInsideTheReplaysFolder) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path data = dir.path() / "store", file = dir.path() / "menu.rec";
    fs::create_directories(data / ".ssh");
    fs::create_directories(data / "screenshots");
    // A consent answer from an earlier run: with the question asked in a dialog, only this answers it.
    std::ofstream(data / "tracking-consent.txt") << "3\n";
    // What else a home folder holds, none of it the game's.
    std::ofstream(data / ".ssh" / "id_ed25519") << "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    std::ofstream(data / "notes.txt") << "bank pin 1234\n";
    std::ofstream(data / "screenshots" / "shot.png") << "png";
    std::ofstream(data / "settings.db-journal") << "journal";
    const std::string ads = R"({"consent":{"mode":"dialog"}})";
    const std::string reply = record(file, data, app::Display::Headless,
                                     [](Driven& r) { r.request(R"({"cmd":"step","frames":300})"); }, "Menu", ads);
    app::Recording rec;
    std::string why;
    ASSERT_TRUE(app::readRecording(file, rec, &why)) << why;
    ASSERT_EQ(rec.start.files.size(), 1u);
    EXPECT_EQ(rec.start.files[0].path, "tracking-consent.txt");
    EXPECT_EQ(rec.start.files[0].contents, "3\n");
    const auto written = bytesOf(file);
    for (const std::string secret : {"PRIVATE KEY", "bank pin", "journal"})
        EXPECT_EQ(std::search(written.begin(), written.end(), secret.begin(), secret.end()), written.end()) << secret;
    const Replayed r = replay(file, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(hashOf(reply)), std::string::npos) << r.out;

    // The consent file as something else than the game's own answer is not kept either.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case others[] = {
        {"a link to another file", [&](const fs::path& f) { fs::create_symlink(data / "notes.txt", f); }},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
        {"bigger than an answer", [](const fs::path& f) { std::ofstream(f) << std::string(app::kKeptFileBytes + 1, 'x'); }},
    };
    for (const Case& c : others) {
        const fs::path consent = data / "tracking-consent.txt";
        fs::remove_all(consent);
        c.make(consent);
        EXPECT_TRUE(app::keptDataFiles(data).empty()) << c.what;
    }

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

// A recording holding thousands of store keys is ready to play in a moment: they are put back in
// one transaction, not one synced write each (10,000 took 22 s).
TEST(Replay, ARecordingOfTenThousandStoreKeysStartsPlayingAtOnce) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path data = dir.path() / "store", file = dir.path() / "keys.rec";
    {
        auto store = engine::Settings::open(data);
        ASSERT_TRUE(store);
        engine::Settings::Batch batch(*store);
        for (int i = 0; i < 10000; ++i) store->setInt("truck_" + std::to_string(i), i);
        ASSERT_TRUE(batch.commit());
    }
    const std::string reply = record(file, data, app::Display::Headless, [](Driven& r) { r.request(R"({"cmd":"step","frames":3})"); });
    app::Recording rec;
    std::string why;
    ASSERT_TRUE(app::readRecording(file, rec, &why)) << why;
    EXPECT_EQ(rec.start.store.size(), 10001u);
    const auto began = std::chrono::steady_clock::now();
    const Replayed r = replay(file, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(r.code, 0) << r.err;
    // The store is part of the state hash: every key came back.
    EXPECT_NE(r.out.find(hashOf(reply) + ", as recorded"), std::string::npos) << r.out << r.err;
    EXPECT_LT(seconds, 8.0);
}

// A frame cannot be longer than a real frame: a recorded run with one says at once that a replay
// would refuse it, and a replay in a window waiting out a long frame stops at Ctrl-C.
TEST(Replay, AFrameLongerThanARealOneIsRefusedWhenRecorded) {
    testsupport::TempDir dir("tovren-replay");
    std::string why;
    auto recorder = app::Recorder::create(dir.path() / "stall.rec", &why);
    ASSERT_TRUE(recorder) << why;
    app::ProgramConfig config;
    config.dataFolder = dir.path() / "store";
    config.scene = "Yard";
    config.beforeFirstScene = [&](app::GameRun& p) { recorder->begin(p, {}); };
    app::StartError error;
    auto program = app::Program::start(config, error);
    ASSERT_TRUE(program) << error.message;
    program->frameOf(1.0 / 60);
    program->frameOf(app::kMaxFrameSeconds + 15);
    program->frameOf(1.0 / 60);
    EXPECT_FALSE(recorder->finish(&why));
    EXPECT_NE(why.find("was written, but a replay refuses it: frame 2 took 75 s (did the machine sleep?)"), std::string::npos)
        << why;
}

TEST(Replay, AReplayInAWindowStopsAtCtrlCWhileItWaitsOutALongFrame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "long.rec";
    record(file, dir.path() / "store", app::Display::Headless, [](Driven& r) { r.request(R"({"cmd":"step","frames":3})"); });
    // The first frame lasts 55 s, as a frame the machine stalled in would.
    auto bytes = bytesOf(file);
    put(bytes, firstFrame(bytes) + 1, 55.0);
    reseal(bytes);
    write(file, bytes);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        app::installQuitSignals();
        app::ReplayConfig rc;
        rc.start = app::Program::startRun;
        rc.file = file;
        rc.display = app::Display::Window;
        std::ostringstream said, err;
        const int code = app::runReplay(rc, said, err);
        const std::string text = said.str() + err.str();
        (void)!::write(out[1], text.data(), text.size());
        _exit(code);
    }
    close(out[1]);
    // Long enough for the window to open and the first frame to begin its wait.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto signalled = std::chrono::steady_clock::now();
    kill(child, SIGINT);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - signalled < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    close(out[0]);
    const std::string said(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    // Slept through, the frame would hold it for 50 s more; a busy machine may still be opening the
    // window when the signal comes, and closing it takes a moment.
    EXPECT_LT(waited, 15.0) << "Ctrl-C during the wait ends it";
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("tovren: the replay stopped at frame "), std::string::npos) << said;
}

TEST(Replay, ARecordingOfOtherContentIsRefusedNamingBothDigests) {
    testsupport::TempDir dir("tovren-replay");
    const fs::path file = dir.path() / "yard.rec";
    record(file, dir.path() / "store", app::Display::Headless, drive);
    app::Recording rec;
    std::string why;
    ASSERT_TRUE(app::readRecording(file, rec, &why)) << why;
    // The yard run reads the build list, the ad settings, its own scene and the templates it places.
    for (const char* f : {"build.json", "ads.json", "scenes/Yard.json", "templates/trucks/hauler.json"})
        EXPECT_NE(std::find(rec.content.files.begin(), rec.content.files.end(), f), rec.content.files.end()) << f;
    for (const char* f : {"scenes/Menu.json", "scenes/level_builder_1.json"})
        EXPECT_EQ(std::find(rec.content.files.begin(), rec.content.files.end(), f), rec.content.files.end()) << f;

    struct Case {
        const char* file;
        bool refused;
    };
    for (const Case c : {Case{"build.json", true}, Case{"ads.json", true}, Case{"scenes/Yard.json", true},
                         Case{"templates/trucks/hauler.json", true}, Case{"scenes/Menu.json", false},
                         Case{"scenes/level_builder_1.json", false}}) {
        const fs::path content = dir.path() / "content";
        fs::remove_all(content);
        fs::copy(app::Program::defaultContentFolder(), content, fs::copy_options::recursive);
        std::ofstream(content / c.file, std::ios::app) << "\n";
        const Replayed r = replay(file, true, content);
        if (c.refused) {
            EXPECT_EQ(r.code, 2) << c.file;
            EXPECT_NE(r.err.find("was made with other content"), std::string::npos) << c.file << ": " << r.err;
            EXPECT_NE(r.err.find("record it again"), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty()) << c.file;
        } else {
            EXPECT_EQ(r.code, 0) << c.file << " is not read by the run: " << r.err;
        }
    }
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
