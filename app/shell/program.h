#pragma once
// Program: the running game as the executable (or an in-process test) starts it — its host (the
// settings store in use, the data folders, the os state, the mixer), the settings store, the
// content, every component type registered, the engine with its modules in frame order, and the
// first scene loaded. One at a time per process (one engine runs at a time).
#include <filesystem>
#include <memory>

#include "app/replay/game_run.h"
#include "engine/core/host.h"

namespace app {

class Program final : public GameRun {
public:
    /// Starts the game; null with `error` set when it cannot start.
    [[nodiscard]] static std::unique_ptr<Program> start(const ProgramConfig& config, StartError& error);
    /// The same, as a StartGame for the runners below the shell.
    [[nodiscard]] static std::unique_ptr<GameRun> startRun(const ProgramConfig& config, StartError& error);
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] engine::Engine& engine() override { return *engine_; }
    /// The program's host, which its engine runs on.
    [[nodiscard]] engine::Host& host() { return host_; }
    [[nodiscard]] engine::Settings& settings() override { return *settings_; }
    /// Where the game finds its content when the config names none: $TOVREN_CONTENT, else the
    /// folder built in.
    [[nodiscard]] static std::filesystem::path defaultContentFolder() { return app::defaultContentFolder(); }
    [[nodiscard]] const std::filesystem::path& contentFolder() const override { return contentFolder_; }
    [[nodiscard]] engine::render::Window* window() const override;

    void frame() override;
    void fixedFrame() override;
    void frameOf(double realDelta) override;
    void drawNextFrame() override { drawNext_ = true; }
    void drawNow() override;
    void setFrameTap(FrameTap* tap) override { tap_ = tap; }
    [[nodiscard]] bool stopping() override;

private:
    Program() = default;
    bool openDisplay(const ProgramConfig& config, StartError& error);
    void pumpWindow();
    void runFrame(double realDelta);
    void attachRenderer(bool on);
    struct Modules;

    engine::Host host_;  // first: it outlives the engine and the audio device that plays its mixer
    std::filesystem::path contentFolder_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Modules> modules_;
    FrameTap* tap_ = nullptr;
    bool drawsOnRequest_ = false;  // Display::Captures: the renderer takes part only when asked
    bool drawNext_ = false;
    bool rendererAttached_ = false;
};

}  // namespace app
