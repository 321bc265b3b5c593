// The ad service's frame hook runs every frame of the process. This measures its cost per frame and
// the heap allocations per frame in steady state (every advert loaded, nothing scheduled), against
// an empty frame hook in the same run, and the allocations of whole engine frames with the service
// and the simulated networks running. Last line: the ratio and the allocations per frame.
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

/// Median nanoseconds per hook call over `rounds` rounds of `calls` calls, and allocations made.
struct HookCost {
    double nanos = 0;
    std::size_t allocations = 0;
};

HookCost measure(engine::Component* c, int rounds, int calls) {
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(rounds));
    const std::size_t before = testsupport::allocationCount();
    for (int r = 0; r < rounds; ++r) {
        const double t0 = bench::nowSeconds();
        for (int i = 0; i < calls; ++i) c->onFrame();
        samples.push_back((bench::nowSeconds() - t0) * 1e9 / calls);
    }
    const std::size_t made = testsupport::allocationCount() - before;
    return {bench::median(samples), made};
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

            // Whole frames: the service, the networks and the engine together.
            const int frames = 6000;
            const std::size_t before = testsupport::allocationCount();
            for (int i = 0; i < frames; ++i) engine.frame();
            const double frameAllocations = static_cast<double>(testsupport::allocationCount() - before) / frames;

            const int rounds = 31, calls = 200000;
            measure(ads, 3, calls);  // warm up
            const HookCost service = measure(ads, rounds, calls);
            const HookCost baseline = measure(empty, rounds, calls);
            const double hookAllocations = static_cast<double>(service.allocations) / (rounds * calls);

            std::printf("steady state reached: %s\n", settled ? "yes" : "no");
            std::printf("empty frame hook:   %.2f ns/frame\n", baseline.nanos);
            std::printf("ad service hook:    %.2f ns/frame, %.4f allocations/frame\n", service.nanos, hookAllocations);
            std::printf("whole engine frame: %.4f allocations/frame (service, networks, engine)\n", frameAllocations);
            std::printf("ads_frame: hook cost %.2fx an empty hook, %.4f allocations/frame in the hook, %.4f per whole frame\n",
                        baseline.nanos > 0 ? service.nanos / baseline.nanos : 0.0, hookAllocations, frameAllocations);
            if (!settled) status = 2;
            engine.removeModule(&networks);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
