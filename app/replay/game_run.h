#pragma once
// GameRun: a started game as the runners below the shell see it — its engine, its settings store,
// its window (if any) and the three ways to run a frame. The shell's Program is the one kind there
// is; a replay starts its own through a StartGame the shell hands it, so nothing here reaches up.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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
    /// Offscreen, but only the pictures kept are drawn (--render-captures, an autopilot's finish
    /// shot): frames run as headless, and drawNextFrame() or drawNow() draws what a capture saves.
    /// A frame of a level costs tens of milliseconds of CPU to draw on a software rasteriser, the
    /// simulation well under one.
    Captures,
    Window,     ///< a window; when none can be opened the game runs headless and says so
};

class GameRun;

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
    std::function<void(GameRun&)> beforeFirstScene;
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

class GameRun {
public:
    virtual ~GameRun() = default;

    [[nodiscard]] virtual engine::Engine& engine() = 0;
    [[nodiscard]] virtual engine::Settings& settings() = 0;
    /// The content folder in use.
    [[nodiscard]] virtual const std::filesystem::path& contentFolder() const = 0;
    /// The game window, or null when headless (also when no window could be opened).
    [[nodiscard]] virtual engine::render::Window* window() const = 0;

    /// One frame as this game runs: in a window, its events first and the wall clock's delta;
    /// headless, the fixed step. Does nothing once quit was asked for (closing the window asks).
    virtual void frame() = 0;
    /// One frame of the fixed step whatever the display (automation), the window's events first.
    virtual void fixedFrame() = 0;
    /// One frame of this real delta (a replay), the window's events first.
    virtual void frameOf(double realDelta) = 0;
    /// With Display::Captures: the next frame is drawn, in its drawing step as every frame is with
    /// Display::Offscreen, and captures find the renderer until the frame after it. Otherwise
    /// nothing to do: every frame is drawn, or none can be.
    virtual void drawNextFrame() = 0;
    /// With Display::Captures: a capture made now sees the scene as the last frame left it (drawn
    /// now, unless that frame was drawn already; before the first frame nothing is drawn, as with
    /// Display::Offscreen). Otherwise nothing to do.
    virtual void drawNow() = 0;
    /// Every frame from now on is shown to `tap` (null: none). Not owned.
    virtual void setFrameTap(FrameTap* tap) = 0;
    /// True once the game was asked to end: by the game, by closing the window, or by Ctrl-C or
    /// SIGTERM. Cheap; a wait between frames polls it.
    [[nodiscard]] virtual bool stopping() = 0;
};

/// Starts the game; null with `error` set when it cannot start.
using StartGame = std::function<std::unique_ptr<GameRun>(const ProgramConfig&, StartError&)>;

/// Where the game finds its content when the config names none: $TOVREN_CONTENT, else the folder
/// built in.
[[nodiscard]] std::filesystem::path defaultContentFolder();

}  // namespace app
