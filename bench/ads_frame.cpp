// The ad service's frame hook runs every frame of the process. This measures what it adds to a whole
// engine frame (the service, the simulated networks and the engine in steady state: every advert
// loaded, nothing scheduled) against the same frame with an empty frame hook in its place, and the
// hook call alone against an empty hook. Both comparisons take turns round by round in one run, so
// the machine's drift hits both sides alike; each figure is the median of the per-round ratios.
// Last line: the whole-frame ratio, the hook ratio and the allocations per frame.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "engine/core/core.h"
#include "engine/store/settings.h"
#include "game/ads/corvane_ads.h"
#include "sdk/networks.h"
#include "tests/support/alloc_count/alloc_count.h"

// Every plain and array new goes through here (nothing in the service asks for over-aligned memory).

namespace {

/// The baseline: a component whose frame hook does nothing.
class EmptyHook : public engine::Component {
public:
    void onFrame() override { bench::keep(this); }
};

/// Per-round samples of two sides measured in turn, and the allocations each side made.
struct Paired {
    std::vector<double> a, b, ratio;  // nanoseconds per call or frame; a / b per round
    std::size_t allocationsA = 0, allocationsB = 0;

    void reserve(int rounds) {
        for (auto* v : {&a, &b, &ratio}) v->reserve(static_cast<std::size_t>(rounds));
    }
    [[nodiscard]] double medianRatio() const { return bench::median(ratio); }
};

/// Nanoseconds per call of `run(calls)`, and the allocations it made.
template <class F>
double timed(F&& run, int calls, std::size_t& allocations) {
    const std::size_t before = testsupport::allocationCount();
    const double t0 = bench::nowSeconds();
    run(calls);
    const double nanos = (bench::nowSeconds() - t0) * 1e9 / calls;
    allocations += testsupport::allocationCount() - before;
    return nanos;
}

/// `calls` calls of a hook through the base class, as the engine makes them (not inlined, so neither side's
/// call can be folded into the timing loop).
[[gnu::noinline]] void callHook(engine::Component* c, int calls) {
    for (int i = 0; i < calls; ++i) c->onFrame();
}

/// `rounds` rounds of `runA(calls)` and `runB(calls)`; the side that goes first alternates.
template <class A, class B>
Paired inTurns(int rounds, int calls, A&& runA, B&& runB) {
    Paired p;
    p.reserve(rounds);
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        if (r % 2 == 0) {
            a = timed(runA, calls, p.allocationsA);
            b = timed(runB, calls, p.allocationsB);
        } else {
            b = timed(runB, calls, p.allocationsB);
            a = timed(runA, calls, p.allocationsA);
        }
        p.a.push_back(a);
        p.b.push_back(b);
        p.ratio.push_back(b > 0 ? a / b : 0.0);
    }
    return p;
}

}  // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tovren-bench-ads-" + std::to_string(::getpid()));
    int status = 0;
    {
        std::string error;
        auto store = engine::Settings::open(folder, &error);
        if (!store) {
            std::fprintf(stderr, "ads_frame: cannot open a settings store in %s: %s\n", folder.c_str(), error.c_str());
            return 1;
        }

        sdk::NetworkConfig config;
        config.seed = 3;
        config.defaults.latency = 0.2;
        config.consent = sdk::ConsentMode::Never;
        config.rememberConsent = false;
        sdk::AdNetworks networks(config);
        {
            engine::Engine engine;
            engine.log().setEcho(false);
            engine::setSettings(engine.host(), store.get());
            engine.addModule(&networks);
            engine.random().queue(0);  // the first banner request gets a banner
            engine::SceneObject* o = engine.world().createObject("Ads");
            game::CorvaneAds* ads = o->addComponent<game::CorvaneAds>();
            auto* empty = engine.world().createObject("Empty")->addComponent<EmptyHook>();

            for (int i = 0; i < 600; ++i) engine.frame();  // 10 s: every load has answered
            const bool settled = ads->interstitial && ads->interstitial->isLoaded() && ads->IsRewardVideoReady_Primary();

            // Whole frames: the service on and the empty hook off, against the other way round. Turning
            // a component on or off happens between rounds, outside the counted and timed frames.
            auto framesWith = [&](bool service) {
                return [&, service](int n) {
                    ads->setEnabled(service);
                    empty->setEnabled(!service);
                    for (int i = 0; i < n; ++i) engine.frame();
                };
            };
            const int frameRounds = 41, framesPerRound = 2000;
            auto withService = framesWith(true), withEmpty = framesWith(false);
            inTurns(2, framesPerRound, withService, withEmpty);  // warm up
            const Paired frames = inTurns(frameRounds, framesPerRound, withService, withEmpty);
            ads->setEnabled(true);
            empty->setEnabled(true);

            // The hook call alone, against an empty hook's.
            const int hookRounds = 41, calls = 200000;
            auto serviceHook = [&](int n) { callHook(ads, n); };
            auto emptyHook = [&](int n) { callHook(empty, n); };
            inTurns(2, calls, serviceHook, emptyHook);  // warm up
            const Paired hook = inTurns(hookRounds, calls, serviceHook, emptyHook);

            const double frameCount = static_cast<double>(frameRounds) * framesPerRound;
            const double frameAllocations = static_cast<double>(frames.allocationsA) / frameCount;
            const double hookAllocations = static_cast<double>(hook.allocationsA) / (static_cast<double>(hookRounds) * calls);
            const double frameWith = bench::median(frames.a), frameWithout = bench::median(frames.b);

            std::printf("steady state reached: %s\n", settled ? "yes" : "no");
            std::printf("whole frame, empty hook:   %.1f ns (median of %d rounds of %d frames)\n", frameWithout,
                        frameRounds, framesPerRound);
            std::printf("whole frame, ad service:   %.1f ns, %.4f allocations/frame\n", frameWith, frameAllocations);
            std::printf("empty frame hook:          %.2f ns/call (median of %d rounds of %d calls)\n",
                        bench::median(hook.b), hookRounds, calls);
            std::printf("ad service hook:           %.2f ns/call, %.4f allocations/call, %.2fx the empty hook\n",
                        bench::median(hook.a), hookAllocations, hook.medianRatio());
            std::printf("ads_frame: a frame with the ad service %.3fx one with an empty hook (%.1f ns against %.1f ns), "
                        "%.4f allocations/frame\n",
                        frames.medianRatio(), frameWith, frameWithout, frameAllocations);
            if (!settled) status = 2;
            engine.removeModule(&networks);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
