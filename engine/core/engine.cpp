#include "engine/core/engine.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineConfig config) : config_(config), random_(config.seed) {
    if (g_current) {
        logError("engine: a second engine was created while one is running");
        std::abort();
    }
    g_current = this;
    scenes_.setWorld(&world_);
    detail::setRoutineClock(0, 0, false);
}

Engine::~Engine() {
    world_.destroyAll();
    g_current = nullptr;
}

Engine& Engine::current() {
    if (!g_current) {
        logError("engine: no engine is running");
        std::abort();
    }
    return *g_current;
}

Engine* Engine::tryCurrent() { return g_current; }

void Engine::removeModule(Module* m) { std::erase(modules_, m); }

void Engine::frame(double realDelta) {
    // 1. Clocks.
    const double real = realDelta < 0 ? config_.fixedFrameSeconds : realDelta;
    clock_.realtimeSinceStartup += real;
    clock_.unscaledDeltaTime = static_cast<float>(real);
    const float capped = std::min(static_cast<float>(real), clock_.maxDelta);
    clock_.deltaTime = capped * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    clock_.timeSinceLevelLoad += clock_.deltaTime;
    clock_.frameCount += 1;
    detail::setRoutineClock(clock_.frameCount, clock_.time, false);

    // 2. Platform messages.
    for (Module* m : modules_) m->platformMessages();
    input_.beginFrame();  // after the backends have queued this frame's events

    // 3. Start hooks.
    world_.runStarts();

    // 4. Physics in fixed steps of game time.
    lastSteps_ = 0;
    if (clock_.deltaTime > 0) {
        accumulator_ += clock_.deltaTime;
        while (accumulator_ >= clock_.fixedDeltaTime && lastSteps_ < 8) {
            world_.runPhysicsStep();
            for (Module* m : modules_) m->physicsStep(clock_.fixedDeltaTime);
            accumulator_ -= clock_.fixedDeltaTime;
            ++lastSteps_;
        }
        if (lastSteps_ == 8) accumulator_ = std::min(accumulator_, static_cast<double>(clock_.fixedDeltaTime));
    }

    // 5. Pointer and UI events.
    for (Module* m : modules_) m->pointerEvents();

    // 6. Frame hooks. 7. Routines.
    world_.runFrame();
    world_.routines().resumeWaiting(clock_.frameCount, clock_.time);

    // 8. Late frame hooks, tweens.
    world_.runLateFrame();
    for (Module* m : modules_) m->lateFrame();

    // 9. Drawing.
    for (Module* m : modules_) m->draw();

    // 10. End of frame: routines, destroys, then a pending scene load.
    detail::setRoutineClock(clock_.frameCount, clock_.time, true);
    world_.routines().resumeEndOfFrame(clock_.frameCount);
    detail::setRoutineClock(clock_.frameCount, clock_.time, false);
    for (Module* m : modules_) m->endOfFrame();
    world_.flushDestroys();
    scenes_.processPending();
}

}  // namespace engine
