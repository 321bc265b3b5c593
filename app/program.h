#pragma once
// Program: the running game as the executable (or an in-process test) starts it — its host (the
// settings store in use, the data folders, the os state, the mixer), the settings store, the
// content, every component type registered, the engine with its modules in frame order, and the
// first scene loaded. One at a time per process (one engine runs at a time).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/host.h"

namespace engine {
class Engine;
class Settings;
}  // namespace engine
namespace engine::render {
class Window;
}

namespace app {

enum class Display {
    Headless,   ///< nothing is drawn
    Offscreen,  ///< every frame drawn offscreen (headless with --render); failing to start is an error
    Window,     ///< a window; when none can be opened the game runs headless and says so
};

class Program;

struct ProgramConfig {
    /// Content (build.json, scenes/, templates/); empty: $TOVREN_CONTENT, else the built-in folder.
    std::filesystem::path contentFolder;
    /// Folder of the settings store; empty: the user data folder.
    std::filesystem::path dataFolder;
    std::uint64_t seed = 1;
    /// First scene (a name of the build list); empty: build index 0.
    std::string scene;
    Display display = Display::Headless;
    /// With Display::Offscreen: when offscreen drawing cannot start, say so and run headless
    /// instead of failing.
    bool offscreenOptional = false;
    /// Changes to the simulated ad networks' configuration, as JSON text (--ads).
    std::string ads;
    /// Called once the store, the modules and the display are up, just before the first scene
    /// loads: a recording notes the starting state there, a replay restores it.
    std::function<void(Program&)> beforeFirstScene;
};

/// Sees each frame's real delta before the frame runs, and is told when it has run (a recording).
class FrameTap {
public:
    virtual ~FrameTap() = default;
    virtual void frameBegins(double realDelta) = 0;
    virtual void frameEnded() = 0;
};

struct StartError {
    /// One line: what failed and where.
    std::string message;
    /// The command line asked for something that does not exist (an unknown scene): exit code 2.
    bool badCommandLine = false;
};

class Program {
public:
    /// Starts the game; null with `error` set when it cannot start.
    [[nodiscard]] static std::unique_ptr<Program> start(const ProgramConfig& config, StartError& error);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] engine::Engine& engine() { return *engine_; }
    /// The program's host, which its engine runs on.
    [[nodiscard]] engine::Host& host() { return host_; }
    [[nodiscard]] engine::Settings& settings() { return *settings_; }
    /// Where the game finds its content when the config names none: $TOVREN_CONTENT, else the
    /// folder built in.
    [[nodiscard]] static std::filesystem::path defaultContentFolder();
    /// The content folder in use.
    [[nodiscard]] const std::filesystem::path& contentFolder() const { return contentFolder_; }

    /// The game window, or null when headless (also when no window could be opened).
    [[nodiscard]] engine::render::Window* window() const;

    /// One frame as this program runs: in a window, its events first and the wall clock's delta;
    /// headless, the fixed step. Does nothing once quit was asked for (closing the window asks).
    void frame();
    /// One frame of the fixed step whatever the display (automation), the window's events first.
    void fixedFrame();
    /// One frame of this real delta (a replay), the window's events first.
    void frameOf(double realDelta);
    /// Every frame from now on is shown to `tap` (null: none). Not owned.
    void setFrameTap(FrameTap* tap) { tap_ = tap; }

private:
    Program() = default;
    bool openDisplay(const ProgramConfig& config, StartError& error);
    void pumpWindow();
    void runFrame(double realDelta);
    struct Modules;

    engine::Host host_;  // first: it outlives the engine and the audio device that plays its mixer
    std::filesystem::path contentFolder_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Modules> modules_;
    FrameTap* tap_ = nullptr;
};

}  // namespace app
