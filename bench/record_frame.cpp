// What recording a run costs: whole headless frames of the test yard (a truck driving with twelve
// crates) with the recorder attached, against the same frames without it, in rounds that take turns
// in one run (the side that goes first alternates, so the drive's drift hits both alike); the
// recorder's own work timed inside those frames; the heap allocations the recorder adds; and the
// state hash it takes every kCheckpointFrames frames. Last line: the whole-frame ratio (the median
// of the per-round ratios), the microseconds it adds to a frame and the allocations.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "app/shell/program.h"
#include "app/replay/recorder.h"
#include "app/replay/recording.h"
#include "app/protocol/state_hash.h"
#include "bench/bench_util.h"
#include "engine/core/engine.h"
#include "engine/store/settings.h"
#include "vehicle/player.h"
#include "tests/support/alloc_count/alloc_count.h"


namespace {

struct Rounds {
    std::vector<double> micros;  // per frame, one sample a round
    std::size_t allocations = 0;
    std::size_t frames = 0;
};

/// Times the recorder's own work inside each frame: its two frame calls and its platform messages.
class Timed final : public engine::Module, public app::FrameTap {
public:
    explicit Timed(app::Recorder& r) : engine::Module(engine::ModulePhase::InputTap), r_(r) {}
    void frameBegins(double d) override { time([&] { r_.frameBegins(d); }); }
    void frameEnded() override { time([&] { r_.frameEnded(); }); }
    void platformMessages() override { time([&] { r_.platformMessages(); }); }
    double seconds = 0;

private:
    template <class F>
    void time(F&& f) {
        const double t0 = bench::nowSeconds();
        f();
        seconds += bench::nowSeconds() - t0;
    }
    app::Recorder& r_;
};

void round(app::Program& p, int frames, Rounds& into) {
    const std::size_t before = testsupport::allocationCount();
    const double t0 = bench::nowSeconds();
    for (int i = 0; i < frames; ++i) p.fixedFrame();
    into.micros.push_back((bench::nowSeconds() - t0) * 1e6 / frames);
    into.allocations += testsupport::allocationCount() - before;
    into.frames += static_cast<std::size_t>(frames);
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tovren-bench-record-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string why;
    auto recorder = app::Recorder::create(dir / "bench.rec", &why);
    if (!recorder) {
        std::fprintf(stderr, "record_frame: %s\n", why.c_str());
        return 1;
    }
    app::ProgramConfig config;
    config.contentFolder = TOVREN_CONTENT_DIR;
    config.dataFolder = dir;
    config.scene = "Yard";
    config.beforeFirstScene = [&](app::GameRun& p) {
        app::RecordingStart start;
        start.scene = "Yard";
        recorder->begin(p, start);
    };
    Timed timed(*recorder);
    app::StartError error;
    auto program = app::Program::start(config, error);
    if (!program) {
        std::fprintf(stderr, "record_frame: %s\n", error.message.c_str());
        return 1;
    }
    engine::Engine& e = program->engine();
    vehicle::drive(0.6f, 0.f, 0.15f);
    for (int i = 0; i < 120; ++i) program->fixedFrame();

    // Rounds of 60 frames (two checkpoints each) taking turns, so drift hits both sides alike.
    // The recorder works through `timed` from here on.
    program->setFrameTap(nullptr);
    e.removeModule(recorder.get());
    const int rounds = 40;
    Rounds plain, recorded;
    std::vector<double> ownMicros, ratios;  // per round: the recorder's work a frame; recorded / plain
    for (auto* v : {&ownMicros, &ratios, &plain.micros, &recorded.micros}) v->reserve(rounds);
    auto recordedRound = [&] {
        program->setFrameTap(&timed);
        e.addModule(&timed);
        const double before = timed.seconds;
        round(*program, 60, recorded);
        ownMicros.push_back((timed.seconds - before) * 1e6 / 60);
        program->setFrameTap(nullptr);
        e.removeModule(&timed);
    };
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            round(*program, 60, plain);
            recordedRound();
        } else {
            recordedRound();
            round(*program, 60, plain);
        }
        ratios.push_back(recorded.micros.back() / plain.micros.back());
    }

    app::StateHasher hasher;
    std::vector<double> hashMicros;
    hashMicros.reserve(200);
    std::size_t hashAllocations = 0;
    (void)hasher.hash(e, engine::trySettings());
    for (int i = 0; i < 200; ++i) {
        const std::size_t before = testsupport::allocationCount();
        const double t0 = bench::nowSeconds();
        bench::keep(hasher.hash(e, engine::trySettings()));
        hashMicros.push_back((bench::nowSeconds() - t0) * 1e6);
        hashAllocations += testsupport::allocationCount() - before;
    }
    program->setFrameTap(recorder.get());
    e.addModule(recorder.get());
    const bool written = recorder->finish(&why);
    program.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!written) {
        std::fprintf(stderr, "record_frame: %s\n", why.c_str());
        return 1;
    }

    const double base = bench::median(plain.micros), withRecorder = bench::median(recorded.micros);
    const double added = static_cast<double>(recorded.allocations) - static_cast<double>(plain.allocations);
    const double own = bench::median(ownMicros), ratio = bench::median(ratios);
    std::printf("frame without recording: %.1f us (median of %zu rounds of 60)\n", base, plain.micros.size());
    std::printf("frame with recording:    %.1f us\n", withRecorder);
    std::printf("the recorder's own work: %.2f us a frame, its checkpoints included (timed inside the frames)\n", own);
    std::printf("state hash of the yard (%zu objects in parts): %.2f us, %zu allocations over 200\n",
                hasher.parts().size(), bench::median(hashMicros), hashAllocations);
    std::printf("allocations: %zu in %zu plain frames, %zu in %zu recorded frames\n", plain.allocations, plain.frames,
                recorded.allocations, recorded.frames);
    std::printf("recording: %.3fx a frame without it (+%.2f us of %.1f us), %.2f allocations a frame\n", ratio,
                (ratio - 1.0) * base, base, added / static_cast<double>(recorded.frames));
    return 0;
}
