// Heap allocations per steady-state headless frame, counted with a replaced global operator new.
// The scene has frame and late hooks, start hooks long done, and routines waiting in every way.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/core.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    engine::log().setEcho(false);
    engine::Engine e;
    for (int i = 0; i < 500; ++i) {
        auto* o = e.world().createObject("o" + std::to_string(i));
        if (i % 5 == 0) o->addComponent<Busy>();
    }
    for (int i = 0; i < 300; ++i) e.frame();
    constexpr int kFrames = 5000;
    const long before = g_allocations.load();
    for (int i = 0; i < kFrames; ++i) e.frame();
    const long count = g_allocations.load() - before;
    std::printf("frame_allocations: %d steady-state frames, 100 busy components with routines\n", kFrames);
    std::printf("frame_allocations: %.3f heap allocations per frame (goal 0)\n",
                static_cast<double>(count) / kFrames);
    return count == 0 ? 0 : 1;
}
