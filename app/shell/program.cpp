#include "app/shell/program.h"

#include <vector>

#include "app/shell/signals.h"
#include "engine/audio/audio.h"
#include "engine/audio/device.h"
#include "engine/audio/mixer.h"
#include "engine/content/content.h"
#include "engine/content/library.h"
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/os/data_folders.h"
#include "engine/os/platform.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render.h"
#include "engine/store/settings.h"
#include "engine/ui/ui.h"
#include "game/register.h"
#include "sdk/networks.h"

namespace app {

/// The engine's subsystems. Each runs by its phase (engine::ModulePhase), whatever the order they are
/// added in: the ad networks deliver their events with the platform messages, physics steps, the UI
/// turns presses into clicks, advances tweens and runs the GUI pass, and the renderer (when there is
/// one) draws last.
struct Program::Modules {
    explicit Modules(engine::Engine& e) : engine(e) {
        for (engine::Module* m : {static_cast<engine::Module*>(&ads), static_cast<engine::Module*>(&physics),
                                  static_cast<engine::Module*>(&ui)})
            engine.addModule(m);
        engine::render::installPicking(ui);
        // Every click sounds, whoever listens to the button.
        ui.setClickListener([](engine::ui::Button&) { engine::audio::play(engine::audio::Sound::Click); });
    }
    ~Modules() {
        if (renderer) engine.removeModule(renderer.get());
        for (engine::Module* m : {static_cast<engine::Module*>(&ui), static_cast<engine::Module*>(&physics),
                                  static_cast<engine::Module*>(&ads)})
            engine.removeModule(m);
    }
    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;

    engine::Engine& engine;
    sdk::AdNetworks ads;
    engine::physics::PhysicsWorld physics;
    engine::ui::UiSystem ui;
    std::unique_ptr<engine::render::Renderer> renderer;
    std::unique_ptr<engine::audio::AudioDevice> audio;
};

namespace {

/// The networks read <content>/ads.json when there is one, then the command line's changes.
bool configureAds(sdk::AdNetworks& ads, const std::filesystem::path& content, const std::string& fromCommandLine,
                  StartError& error) {
    std::string why;
    const auto file = content / "ads.json";
    if (std::filesystem::exists(file) && !ads.configureFile(file, why)) {
        error.message = why;
        return false;
    }
    if (!fromCommandLine.empty() && !ads.configure(fromCommandLine, why)) {
        error.message = "--ads: " + why;
        error.badCommandLine = true;
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Program> Program::start(const ProgramConfig& config, StartError& error) {
    std::unique_ptr<Program> p(new Program());

    // The store opens before the engine exists: the folders are the program's host's.
    engine::Host& host = p->host_;
    if (!config.dataFolder.empty()) engine::os::setDataFolderOverride(host, config.dataFolder);
    std::string why;
    p->settings_ = engine::Settings::open(engine::os::userDataFolder(host), &why);
    if (!p->settings_) {
        error.message = why;  // names the file and the reason
        return nullptr;
    }
    engine::setSettings(host, p->settings_.get());

    engine::os::setContentFolder(host, TOVREN_CONTENT_DIR);
    p->contentFolder_ = config.contentFolder.empty() ? engine::os::contentFolder(host) : config.contentFolder;
    // Everything that reads content files by itself (pictures drawn by the older rooms' scripts)
    // reads them from the folder the scenes come from.
    engine::os::setContentFolder(host, p->contentFolder_);

    engine::EngineConfig ec;
    ec.seed = config.seed;
    p->engine_ = std::make_unique<engine::Engine>(ec, &host);
    game::registerAllComponents(engine::registry(*p->engine_));
    p->modules_ = std::make_unique<Modules>(*p->engine_);
    if (!configureAds(p->modules_->ads, p->contentFolder_, config.ads, error)) return nullptr;
    if (!p->openDisplay(config, error)) return nullptr;

    if (!engine::content::install(*p->engine_, p->contentFolder_, &why)) {
        error.message = why;
        return nullptr;
    }
    // Read by configureAds above; the content a run read is what its recording depends on.
    if (std::filesystem::exists(p->contentFolder_ / "ads.json"))
        engine::content::Library::of(*p->engine_).noteRead("ads.json");
    engine::SceneManager& scenes = p->engine_->scenes();
    if (scenes.buildList().empty()) {
        error.message = "content: no scenes in " + (p->contentFolder_ / "build.json").string();
        return nullptr;
    }
    const std::string first = config.scene.empty() ? scenes.buildList().front() : config.scene;
    if (scenes.buildIndexOf(first) < 0) {
        std::string list;
        for (const auto& n : scenes.buildList()) list += (list.empty() ? "" : ", ") + n;
        error.message = "--scene '" + first + "' is not a scene of the build list (" + list + ")";
        error.badCommandLine = true;
        return nullptr;
    }
    if (config.beforeFirstScene) config.beforeFirstScene(*p);
    if (!scenes.loadNow(first, &why)) {
        error.message = why;
        return nullptr;
    }
    return p;
}

std::unique_ptr<GameRun> Program::startRun(const ProgramConfig& config, StartError& error) {
    return start(config, error);
}

Program::~Program() {
    // The scene goes first, while the modules and the store are still there: its destroy hooks may
    // still remove physics bodies or write settings. The audio device closes with the modules; the
    // host goes last of all.
    if (engine_) engine_->world().destroyAll();
    modules_.reset();
    engine_.reset();
    engine::setSettings(host_, nullptr);
    settings_.reset();
}

bool Program::openDisplay(const ProgramConfig& config, StartError& error) {
    if (config.display == Display::Headless) return true;
    engine::render::RendererConfig rc;
    rc.backend = config.display == Display::Window ? engine::render::Backend::Window : engine::render::Backend::Offscreen;
    rc.contentFolder = contentFolder_;
    std::string why;
    modules_->renderer = engine::render::Renderer::create(rc, &why);
    if (!modules_->renderer) {
        if (config.display != Display::Window && !config.offscreenOptional) {
            error.message = why;
            return false;
        }
        // The player asked for nothing special: the game still runs, and says how it runs.
        engine::logInfo(why + "; running headless instead");
        return true;
    }
    drawsOnRequest_ = config.display == Display::Captures;
    attachRenderer(!drawsOnRequest_);
    if (config.display == Display::Window) {
        engine::os::setPlatform(engine::os::Platform::DesktopPlayer);
        modules_->ads.setWindowed(true);
        // Without a sound device the audio falls back to a silent driver by itself.
        modules_->audio = engine::audio::AudioDevice::open(engine::audio::mixer(host_), &why);
        if (!modules_->audio) engine::logInfo(why);
    }
    return true;
}

engine::render::Window* Program::window() const {
    return modules_ && modules_->renderer ? modules_->renderer->window() : nullptr;
}

bool Program::stopping() { return engine_->quitRequested() || quitSignalled(); }

void Program::pumpWindow() {
    if (quitSignalled()) engine_->requestQuit();
    if (engine::render::Window* w = window(); w && !w->pollEvents()) engine_->requestQuit();
}

void Program::frame() {
    pumpWindow();
    if (engine_->quitRequested()) return;
    engine::render::Window* w = window();
    runFrame(w ? w->frameDelta() : engine_->config().fixedFrameSeconds);
}

void Program::fixedFrame() {
    pumpWindow();
    if (engine_->quitRequested()) return;
    runFrame(engine_->config().fixedFrameSeconds);
}

void Program::frameOf(double realDelta) {
    pumpWindow();
    if (engine_->quitRequested()) return;
    runFrame(realDelta);
}

void Program::attachRenderer(bool on) {
    if (!modules_->renderer || on == rendererAttached_) return;
    rendererAttached_ = on;
    // The renderer's phase puts it after the UI, so it draws after the GUI pass has run, however often
    // it is attached again.
    if (on)
        engine_->addModule(modules_->renderer.get());
    else
        engine_->removeModule(modules_->renderer.get());
}

void Program::drawNow() {
    if (!drawsOnRequest_ || !modules_->renderer || rendererAttached_) return;
    attachRenderer(true);
    // Its drawing step runs the frame's GUI pass only when the frame has not run it yet: a frame has.
    if (engine_->clock().frameCount > 0) modules_->renderer->draw();
}

void Program::runFrame(double realDelta) {
    if (drawsOnRequest_) {
        attachRenderer(drawNext_);
        drawNext_ = false;
    }
    if (tap_) tap_->frameBegins(realDelta);
    engine_->frame(realDelta);
    if (tap_) tap_->frameEnded();
    // In a window Escape quits wherever the scene has no use for it (the older rooms, the yard);
    // the menu and the levels take it for their own panels.
    const engine::Input& in = engine_->input();
    if (window() && in.keyDown(engine::Key::Escape) && !in.claimed(engine::Key::Escape)) engine_->requestQuit();
    // Ctrl-C or SIGTERM during the frame ends the run as the game's own quit does, so whatever
    // steps frames (an automation command, a harness) stops after this one without asking the shell.
    if (quitSignalled()) engine_->requestQuit();
}

}  // namespace app
