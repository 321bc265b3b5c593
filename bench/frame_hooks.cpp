// Cost of a headless frame of a 1,000-object scene where 100 objects have a frame hook, against a
// plain loop calling the same 100 hook functions. The engine's overhead is the difference.
#include <cstdio>

#include "bench/bench_util.h"
#include "engine/core/core.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void onFrame() override {
        angle += 0.01f;
        transform().setLocalRotation(glm::angleAxis(angle, glm::vec3{0, 1, 0}));
    }
};
struct Inert : engine::Component {};

}  // namespace

int main() {
    engine::Engine e;
    e.log().setEcho(false);
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 1000; ++i) {
        auto* o = e.world().createObject("o" + std::to_string(i));
        // Indices 0, 10, ... 990 get the hooked component, so 100 objects have a hook and the
        // other 900 carry one that overrides nothing.
        if (i % 10 == 0)
            spinners.push_back(o->addComponent<Spinner>());
        else
            o->addComponent<Inert>();
    }
    // These frames run untimed, so first-frame work such as start hooks stays out of the samples.
    for (int i = 0; i < 100; ++i) e.frame();

    constexpr int kFrames = 2000, kRounds = 15;
    std::vector<double> engineRuns, plainRuns;
    // Each round times both sides back to back, and the median over 15 rounds (the eighth
    // smallest) drops outliers. The plain loop calls through the base pointer, so it pays for the
    // virtual call and the rotation write as well; the remaining difference is the engine's own
    // work.
    for (int r = 0; r < kRounds; ++r) {
        double t0 = bench::nowSeconds();
        for (int i = 0; i < kFrames; ++i) e.frame();
        engineRuns.push_back((bench::nowSeconds() - t0) / kFrames);
        t0 = bench::nowSeconds();
        for (int i = 0; i < kFrames; ++i)
            for (engine::Component* c : spinners) c->onFrame();
        plainRuns.push_back((bench::nowSeconds() - t0) / kFrames);
    }
    const double eng = bench::median(engineRuns), plain = bench::median(plainRuns);
    std::printf("frame_hooks: 1000 objects, 100 with a frame hook\n");
    std::printf("engine frame %.2f us, plain loop over the same hooks %.2f us\n", eng * 1e6, plain * 1e6);
    // The goal is only printed: the exit code is 0 whatever the ratio.
    std::printf("frame_hooks: ratio %.2fx (goal <= 2x)\n", eng / plain);
    return 0;
}
