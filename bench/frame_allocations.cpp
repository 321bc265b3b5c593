// Heap allocations per steady-state headless frame, counted with a replaced global operator new.
// The scene has frame and late hooks, start hooks long done, and routines waiting in every way.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/core.h"
#include "tests/support/alloc_count/alloc_count.h"


namespace {

struct Busy : engine::Component {
    int n = 0;
    void onStart() override { startRoutine(loop()); }
    void onFrame() override { ++n; }
    void onLateFrame() override { transform().setLocalPosition({0, static_cast<float>(n % 7), 0}); }
    void onPhysicsStep() override { ++n; }
    engine::Routine loop() {
        for (;;) {
            co_await engine::nextFrame();
            co_await engine::seconds(0.05f);
            co_await engine::endOfFrame();
            co_await engine::until([this] { return n % 3 == 0; });
        }
    }
};

}  // namespace

int main() {
    engine::Engine e;
    e.log().setEcho(false);
    for (int i = 0; i < 500; ++i) {
        auto* o = e.world().createObject("o" + std::to_string(i));
        if (i % 5 == 0) o->addComponent<Busy>();
    }
    for (int i = 0; i < 300; ++i) e.frame();
    constexpr int kFrames = 5000;
    const std::size_t before = testsupport::allocationCount();
    for (int i = 0; i < kFrames; ++i) e.frame();
    const long count = static_cast<long>(testsupport::allocationCount() - before);
    std::printf("frame_allocations: %d steady-state frames, 100 busy components with routines\n", kFrames);
    std::printf("frame_allocations: %.3f heap allocations per frame (goal 0)\n",
                static_cast<double>(count) / kFrames);
    return count == 0 ? 0 : 1;
}
