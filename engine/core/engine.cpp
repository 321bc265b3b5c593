#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineConfig config, Host* host)
    : ownHost_(host ? nullptr : std::make_unique<Host>()), host_(host ? host : ownHost_.get()), config_(config),
      random_(config.seed) {
    if (g_current) {
        // Straight to stderr: the running engine's log may be kept quiet, and nothing reads it after this.
        Log::toStderr(LogLevel::Error, "engine: a second engine was created while one is running");
        std::abort();
    }
    g_current = this;
    scenes_.setWorld(&world_);
}

Engine::~Engine() {
    world_.destroyAll();
    for (Module* m : modules_) m->engine_ = nullptr;
    g_current = nullptr;
}

Module::~Module() {
    if (engine_) engine_->removeModule(this);
}

void Engine::addModule(Module* m) {
    if (m->engine_ == this) return;
    if (m->engine_) m->engine_->removeModule(m);
    m->engine_ = this;
    // After every module of its phase or an earlier one: the frame order, whatever the order of adding.
    const auto at = std::find_if(modules_.begin(), modules_.end(), [m](const Module* o) { return o->phase() > m->phase(); });
    modules_.insert(at, m);
}

std::string noEngineRunning(std::string_view form) {
    return std::string(form) + ": no engine is running; make the engine first";
}

Engine& Engine::current(std::string_view form) {
    if (!g_current) [[unlikely]] {
        logError(noEngineRunning(form));
        std::abort();
    }
    return *g_current;
}

Engine* Engine::tryCurrent() { return g_current; }

void Engine::removeModule(Module* m) {
    if (m->engine_ == this) m->engine_ = nullptr;
    std::erase(modules_, m);
}

namespace detail {
std::size_t nextSlotIndex() {
    static std::atomic<std::size_t> next{0};  // type numbers, not state: the same in every owner
    return next++;
}

std::int64_t routineFrame() {
    Engine* e = Engine::tryCurrent();
    return e ? e->clock().frameCount : 0;
}
double routineGameTime() {
    Engine* e = Engine::tryCurrent();
    return e ? e->clock().time : 0.0;
}
bool inEndOfFramePass() {
    const Engine* e = Engine::tryCurrent();
    return e && e->inEndOfFramePass();
}
}  // namespace detail

void Engine::frame(double realDelta) {
    // 1. Clocks.
    const double real = realDelta < 0 ? config_.fixedFrameSeconds : realDelta;
    clock_.realtimeSinceStartup += real;
    clock_.unscaledDeltaTime = static_cast<float>(real);
    const float capped = std::min(static_cast<float>(real), clock_.maxDelta);
    clock_.deltaTime = clock_.held ? 0.f : capped * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    clock_.timeSinceLevelLoad += clock_.deltaTime;
    clock_.frameCount += 1;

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
    endOfFramePass_ = true;
    world_.routines().resumeEndOfFrame(clock_.frameCount);
    endOfFramePass_ = false;
    for (Module* m : modules_) m->endOfFrame();
    world_.flushDestroys();
    scenes_.processPending();
}

}  // namespace engine
