#include "app/replay/replay.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/protocol/automation.h"
#include "app/replay/recording.h"
#include "app/protocol/state_hash.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/os/data_folders.h"
#include "engine/os/platform.h"
#include "engine/render/window.h"
#include "engine/store/settings.h"
#include "sdk/config.h"
#include "sdk/networks.h"

namespace app {

namespace {

/// A fresh folder for the replay's store, removed with its contents afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovren-replay-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Gives each frame its recorded input, as a module of the input-tap phase (the last of the platform
/// messages): whatever the window or a replayed request queued is replaced by what the recorded
/// frame applied.
class Feeder final : public engine::Module {
public:
    explicit Feeder(const Recording& r)
        : engine::Module(engine::ModulePhase::InputTap),
          recording_(r), width_(r.start.screenWidth), height_(r.start.screenHeight) {
        std::uint32_t most = 0;
        for (const auto& f : r.frames) most = std::max(most, f.eventCount);
        events_.reserve(most);
    }
    void next(const RecordedFrame& f) { frame_ = &f; }
    void platformMessages() override {
        if (!frame_) return;
        events_.clear();
        for (std::uint32_t i = 0; i < frame_->eventCount; ++i) {
            const RecordedEvent& e = recording_.events[frame_->firstEvent + i];
            events_.push_back({static_cast<engine::Input::EventKind>(e.kind), e.code, e.down, {e.x, e.y}, e.hasButton});
        }
        engine::input().replaceQueue(events_);
        if (frame_->screenWidth > 0) {
            width_ = frame_->screenWidth;
            height_ = frame_->screenHeight;
        }
        // Every frame: a replay window the viewer resizes must not change what the game lays out.
        engine::os::setScreenSize(width_, height_);
        frame_ = nullptr;
    }

private:
    const Recording& recording_;
    const RecordedFrame* frame_ = nullptr;
    std::vector<engine::Input::Event> events_;
    std::int32_t width_, height_;
};

/// Puts the recorded store and data files in place. Says why when they could not all be put back
/// (the replay would then start from other values than the run did); empty when they were.
std::string restoreStore(engine::Settings& s, const RecordingStart& start) {
    {
        // One transaction: a recording of thousands of keys is ready in milliseconds.
        engine::Settings::Batch batch(s);
        for (const StoredSetting& v : start.store) {
            if (v.kind == 0) s.setInt(v.key, v.intValue);
            else if (v.kind == 1) s.setFloat(v.key, v.floatValue);
            else s.setString(v.key, v.text);
        }
        if (!batch.commit())
            return "the replay's settings store in " + s.file().parent_path().string() +
                   " cannot take the recorded values: " + s.writeError();
    }
    // Their paths were checked to stay inside the folder when the file was read.
    const std::filesystem::path folder = engine::os::userDataFolder();
    for (const StoredFile& f : start.files) {
        const std::filesystem::path to = folder / f.path;
        std::error_code ec;
        std::filesystem::create_directories(to.parent_path(), ec);
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out.write(f.contents.data(), static_cast<std::streamsize>(f.contents.size()));
        if (!out.flush()) return "cannot put the recorded data file back at " + to.string();
    }
    return {};
}

/// What the start record asks of this build that it cannot do, as damage of the recording: its
/// first scene is not in the build list, or its ad settings do not apply. (The content digest
/// matched, so the recorded run had them.) Empty when all is well.
std::string startProblem(const RecordingStart& start, const std::filesystem::path& content) {
    if (!start.scene.empty()) {
        std::ifstream in(content / "build.json", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> scenes;
        std::string why;
        if (engine::content::parseBuildList(text, scenes, why) &&
            std::find(scenes.begin(), scenes.end(), start.scene) == scenes.end())
            return "its start record names the first scene '" + start.scene + "', which is not in the build list";
    }
    if (!start.ads.empty()) {
        sdk::NetworkConfig config;
        std::string why;
        if (!sdk::applyConfigJson(start.ads, config, nullptr, why))
            return "the ad settings in its start record do not apply: " + why;
    }
    return {};
}

/// Waits until `deadline` in slices short enough that Ctrl-C, SIGTERM and closing the window stop
/// it at once (the window closing asks the engine to quit).
void waitUntil(std::chrono::steady_clock::time_point deadline, GameRun& program) {
    constexpr auto kSlice = std::chrono::milliseconds(20);
    for (;;) {
        if (program.stopping()) return;
        if (engine::render::Window* w = program.window(); w && !w->pollEvents()) {
            program.engine().requestQuit();
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return;
        std::this_thread::sleep_until(std::min(deadline, now + kSlice));
    }
}

/// Where the replayed state parts from the recorded one: the first root-level part that differs,
/// narrowed to the first of its children that does, then the other root-level parts that differ.
std::string differences(const RecordedCheckpoint& recorded, std::span<const StatePart> now) {
    auto find = [&](const std::string& name) -> const StatePart* {
        for (const StatePart& p : now)
            if (p.name == name) return &p;
        return nullptr;
    };
    auto describe = [&](const RecordedPart& p, const StatePart* q) {
        if (!q) return "'" + p.name + "' (in the recording, missing from the replay)";
        return "'" + p.name + "' (recorded " + hashText(p.hash) + ", replayed " + hashText(q->hash) + ")";
    };
    std::string first, others;
    int more = 0;
    for (const RecordedPart& p : recorded.parts) {
        if (p.depth > 1) continue;
        const StatePart* q = find(p.name);
        if (q && q->hash == p.hash) continue;
        if (!first.empty()) {
            if (++more <= 8) others += (others.empty() ? "" : ", ") + p.name;
            continue;
        }
        first = describe(p, q);
        if (!q || p.depth != 1) continue;
        const std::string prefix = p.name + "/";
        for (const RecordedPart& c : recorded.parts) {
            if (c.depth != 2 || c.name.compare(0, prefix.size(), prefix) != 0) continue;
            const StatePart* cq = find(c.name);
            if (!cq || cq->hash != c.hash) {
                first = describe(c, cq) + ", under " + first;
                break;
            }
        }
    }
    for (const StatePart& q : now) {
        bool known = false;
        for (const RecordedPart& p : recorded.parts) known = known || p.name == q.name;
        if (known || q.depth > 1) continue;
        const std::string what = "'" + std::string(q.name) + "' (in the replay only)";
        if (first.empty()) first = what;
        else if (++more <= 8) others += (others.empty() ? "" : ", ") + std::string(q.name);
    }
    if (first.empty()) return "the order of the objects";
    if (more > 8) others += " and " + std::to_string(more - 8) + " more";
    return others.empty() ? first : first + "; also differing: " + others;
}

}  // namespace

int runReplay(const ReplayConfig& config, std::ostream& out, std::ostream& err) {
    Recording rec;
    std::string why;
    if (!readRecording(config.file, rec, &why)) {
        err << "tovren: " << why << '\n';
        return kReplayRefusedExitCode;
    }
    const std::filesystem::path content = config.contentFolder.empty() ? defaultContentFolder() : config.contentFolder;
    const std::uint64_t digest = contentDigest(content, rec.content.files, &why);
    if (digest == 0) {
        err << "tovren: " << why << '\n';
        return kReplayRefusedExitCode;
    }
    if (digest != rec.content.digest) {
        err << "tovren: the recording '" << config.file.string() << "' was made with other content (the " << rec.content.files.size()
            << " content files its run read have digest " << hashText(rec.content.digest) << ", build "
            << rec.start.version << "); in " << content.string() << " they have digest " << hashText(digest)
            << ". Replay it with the build it came from, or record it again\n";
        return kReplayRefusedExitCode;
    }
    if (const std::string problem = startProblem(rec.start, content); !problem.empty()) {
        err << "tovren: the recording '" << config.file.string() << "' is damaged: " << problem << '\n';
        return kReplayRefusedExitCode;
    }
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        err << "tovren: cannot make a folder for the replay's settings store under "
            << std::filesystem::temp_directory_path().string() << '\n';
        return 1;
    }

    Feeder feeder(rec);
    ProgramConfig pc;
    pc.contentFolder = config.contentFolder;
    pc.dataFolder = scratch.path();
    pc.seed = rec.start.seed;
    pc.scene = rec.start.scene;
    pc.ads = rec.start.ads;
    pc.display = config.display;
    std::string restoreError;
    pc.beforeFirstScene = [&](GameRun& p) {
        restoreError = restoreStore(p.settings(), rec.start);
        engine::os::setScreenSize(rec.start.screenWidth, rec.start.screenHeight);
        // The game behaves as it did where it was recorded, whatever shows the replay.
        engine::os::setPlatform(rec.start.window ? engine::os::Platform::DesktopPlayer : engine::os::Platform::Headless);
        if (auto* ads = p.engine().module<sdk::AdNetworks>()) ads->setWindowed(rec.start.window);
        p.engine().addModule(&feeder);
    };
    StartError error{"no way to start the game was given"};
    auto program = config.start ? config.start(pc, error) : nullptr;
    if (!program) {
        err << "tovren: the replay cannot start: " << error.message << '\n';
        return 1;
    }
    if (!restoreError.empty()) {
        err << "tovren: " << restoreError << '\n';
        return 1;
    }
    engine::Engine& engine = program->engine();
    struct Leave {
        engine::Engine& e;
        engine::Module* m;
        ~Leave() { e.removeModule(m); }
    } leave{engine, &feeder};

    // Requests run again with their frames taken from the recording, not stepped by the request.
    Automation automation(engine, [] {});
    StateHasher hasher;
    const bool paced = program->window() != nullptr;
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    std::int64_t lastMatch = 0;

    auto compare = [&](const RecordedCheckpoint& c) {
        const std::uint64_t now = hasher.hash(engine, &program->settings());
        if (now == c.hash && engine.clock().frameCount == c.frame) {
            lastMatch = c.frame;
            return true;
        }
        err << "tovren: the replay differs from the recording at frame " << c.frame << " (the state last matched at frame "
            << lastMatch << "): first in " << differences(c, hasher.parts()) << '\n';
        return false;
    };

    for (const Recording::Step& s : rec.steps) {
        // Ctrl-C, SIGTERM or the window closing (during a frame or the wait after it) end the replay.
        if (program->stopping()) break;
        switch (s.kind) {
            case Recording::StepKind::Command: {
                const std::string& line = rec.commands[s.index];
                const auto j = nlohmann::json::parse(line, nullptr, false);
                if (j.is_object() && j.value("cmd", std::string()) == "screenshot") break;
                (void)automation.handle(line);
                break;
            }
            case Recording::StepKind::Frame: {
                const RecordedFrame& f = rec.frames[s.index];
                feeder.next(f);
                program->frameOf(f.delta);
                if (paced) {
                    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(f.delta));
                    if (next < Clock::now() - std::chrono::milliseconds(250)) next = Clock::now();
                    waitUntil(next, *program);
                }
                break;
            }
            case Recording::StepKind::Checkpoint:
                if (config.verify && !compare(rec.checkpoints[s.index])) return kReplayMismatchExitCode;
                break;
        }
    }
    if (engine.clock().frameCount != rec.end.frame && program->stopping()) {
        out << "tovren: the replay stopped at frame " << engine.clock().frameCount << " of " << rec.end.frame << '\n';
        return 0;
    }
    if (config.verify && !compare(rec.end)) return kReplayMismatchExitCode;
    const std::uint64_t final = hasher.hash(engine, &program->settings());
    out << "tovren: replayed " << rec.frames.size() << " frames, state hash " << hashText(final);
    if (config.verify) out << ", as recorded";
    else out << (final == rec.end.hash ? " (the recording ended with the same)" : " (the recording ended with " + hashText(rec.end.hash) + ")");
    out << '\n';
    return 0;
}

}  // namespace app
