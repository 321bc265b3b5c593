#pragma once
// Engine: owns the world, clocks, random generator, event record and scene manager, and runs one
// frame in the documented order. Subsystems (physics, UI, rendering, audio, SDK stand-ins) plug in
// as Modules at their points of the frame. One engine is current per process; engine::engine() and
// the short forms below reach it.
//
// Where engine state lives: the World holds what belongs to the scene (its objects, hook lists,
// routines, and in its state slots the canvas, renderer, camera and light lists); the Engine holds
// the clocks (routines read their frame and game time from it), its log (engine::log(); with no
// engine, lines go to stderr only), the modules (each registered through a handle that removes
// itself; a module keeps its own state: the renderer is found as module<Renderer>(), the physics
// world numbers its own bodies), and in its state slots what its modules keep per run (the vehicle
// package's player, scheme and settings; the content module's component registry, the type-name
// table the registry fills, and the template library: the installed content folder, the templates
// parsed from it and the templates being placed). Nothing of it outlives the engine, so engines made
// one after another start alike: each registers its component types after it is made. The Host
// (engine/core/host.h) holds what belongs to the machine and the program: the settings store in
// use, the data folders and content folder, the os module's platform, screen size and URL opener,
// and the audio mixer; the program owns it and it outlives the engine, and an engine given no host
// owns a fresh one. Still kept by the process: the handle table behind Ref (on purpose) and the
// current engine itself.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/events.h"
#include "engine/core/host.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/state_slots.h"
#include "engine/core/world.h"

namespace engine {

class Engine;

/// Where a module runs among the others. At every point of the frame the engine calls its modules
/// by phase, in this order, and modules of one phase in the order they were added; so the order of
/// `addModule` calls does not decide who draws last.
enum class ModulePhase : std::uint8_t {
    /// SDK stand-ins: their events are the first of the platform messages.
    Sdk,
    /// The physics world: steps and trigger dispatch.
    Physics,
    /// Pointer events, tweens and the GUI pass.
    Ui,
    /// Drawing: after the GUI pass has recorded the frame's immediate-mode calls.
    Render,
    /// What sees or replaces the input the frame takes in (the recorder, a replay's feeder): last of
    /// the platform messages, after every backend has queued its events.
    InputTap,
};

/// A subsystem's part in the frame. Each method is called at its point of the frame order. Added to
/// an engine, a module is in it until removed or destroyed: its destructor takes it out.
class Module {
public:
    explicit Module(ModulePhase phase) : phase_(phase) {}
    virtual ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    /// Step 2: input, SDK events and other queued platform messages.
    virtual void platformMessages() {}
    /// Step 4, once per fixed step, after the onPhysicsStep hooks: step the world, dispatch triggers.
    virtual void physicsStep(float /*dt*/) {}
    /// Step 5: button clicks and mouse-up on colliders.
    virtual void pointerEvents() {}
    /// Step 8, after the onLateFrame hooks: tweens.
    virtual void lateFrame() {}
    /// Step 9: draw the scene, UI and onGui hooks.
    virtual void draw() {}
    /// Step 10, after end-of-frame routines and before destroys.
    virtual void endOfFrame() {}
    /// After a scene load has placed its objects.
    virtual void sceneLoaded() {}

    [[nodiscard]] ModulePhase phase() const { return phase_; }

private:
    friend class Engine;
    ModulePhase phase_;
    Engine* engine_ = nullptr;  // the engine it is in: its handle, cleared by either side going away
};

struct EngineConfig {
    /// Real seconds per frame when headless (the window measures the wall clock instead).
    double fixedFrameSeconds = 1.0 / 60.0;
    std::uint64_t seed = 1;
};

class Engine {
public:
    /// Runs on `host` (not owned; it must outlive the engine), or on a default host of its own
    /// when given none.
    explicit Engine(EngineConfig config = {}, Host* host = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine; the program must have one. With none running, says so in the one way
    /// every short form does (noEngineRunning(form), `form` naming the call that needed it) and stops.
    static Engine& current(std::string_view form = "engine::engine");
    /// The current engine, or null.
    static Engine* tryCurrent();

    [[nodiscard]] World& world() { return world_; }
    [[nodiscard]] Clock& clock() { return clock_; }
    [[nodiscard]] Random& random() { return random_; }
    [[nodiscard]] Events& events() { return events_; }
    [[nodiscard]] SceneManager& scenes() { return scenes_; }
    [[nodiscard]] Input& input() { return input_; }
    /// This engine's log: the lines said while it runs, and only those.
    [[nodiscard]] Log& log() { return log_; }
    [[nodiscard]] const EngineConfig& config() const { return config_; }
    /// The host this engine runs on: the program's, or the engine's own.
    [[nodiscard]] Host& host() { return *host_; }

    /// Adds a module; modules run by their phase, and in the order they were added within one. The
    /// engine does not own them; a module destroyed first takes itself out.
    void addModule(Module* m);
    void removeModule(Module* m);
    template <class T>
    [[nodiscard]] T* module() const {
        for (Module* m : modules_)
            if (auto* t = dynamic_cast<T*>(m)) return t;
        return nullptr;
    }

    /// Runs one frame. `realDelta` < 0 uses the fixed headless step.
    void frame(double realDelta = -1.0);
    /// Physics steps taken in the last frame.
    [[nodiscard]] int lastPhysicsSteps() const { return lastSteps_; }
    /// Game seconds not yet stepped by physics (less than one fixed step, mostly).
    [[nodiscard]] double physicsAccumulator() const { return accumulator_; }

    /// Tells every module a scene load has placed its objects (called by the scene manager).
    void notifySceneLoaded() {
        for (Module* m : modules_) m->sceneLoaded();
    }

    /// What a module above the core keeps for this engine's run (the component registry, the
    /// vehicle package's player): one T, made on first use and destroyed with the engine.
    template <class T>
    [[nodiscard]] T& state() {
        return state_.get<T>();
    }

    /// In the end-of-frame routine pass (a routine waiting for the end of the frame then waits for
    /// the next one's).
    [[nodiscard]] bool inEndOfFramePass() const { return endOfFramePass_; }

    void requestQuit() { quit_ = true; }
    [[nodiscard]] bool quitRequested() const { return quit_; }

private:
    Log log_;           // first: outlives everything else the engine holds
    std::unique_ptr<Host> ownHost_;  // next: when the engine owns its host, it goes last but the log
    Host* host_;
    StateSlots state_;  // destroyed after the world's components are gone
    EngineConfig config_;
    Clock clock_;
    Random random_;
    Events events_;
    Input input_;
    World world_;
    SceneManager scenes_;
    std::vector<Module*> modules_;
    double accumulator_ = 0;
    int lastSteps_ = 0;
    bool quit_ = false;
    bool endOfFramePass_ = false;
};

/// What every short form answers when no engine is running, the same for all of them:
/// "<form>: no engine is running; make the engine first", `form` naming the call ("engine::world",
/// "engine::settings", "engine::os::setPlatform"). A form that hands back a reference logs it and
/// stops the program (Engine::current(form)); one that can do nothing logs it and does nothing.
[[nodiscard]] std::string noEngineRunning(std::string_view form);

// Short forms for game code.
inline Engine& engine() { return Engine::current("engine::engine"); }
inline const Clock& time() { return Engine::current("engine::time").clock(); }
inline void setTimeScale(float s) { Engine::current("engine::setTimeScale").clock().timeScale = s; }
inline Random& random() { return Engine::current("engine::random").random(); }
inline World& world() { return Engine::current("engine::world").world(); }
inline SceneManager& scenes() { return Engine::current("engine::scenes").scenes(); }
inline Events& events() { return Engine::current("engine::events").events(); }
inline Input& input() { return Engine::current("engine::input").input(); }

}  // namespace engine
