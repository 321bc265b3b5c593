// tovren in a browser page: the same program as the executable, driven by the browser's frame
// callback instead of a loop, so nothing blocks the page. The page (tools/web/shell.html) mounts the
// user data folder on IndexedDB and loads it before main runs, sizes the canvas, and may drive the
// game over the same JSON automation commands as the executable, through tovren_automation.
#include <emscripten/emscripten.h>

#include <iostream>
#include <memory>
#include <string>

#include "app/protocol/automation.h"
#include "app/shell/program.h"
#include "engine/core/engine.h"
#include "engine/os/platform.h"

namespace {

/// Where the page mounts the folder it keeps in IndexedDB, and where the packaged content lands.
constexpr const char* kDataFolder = "/tovren";
constexpr const char* kContentFolder = "/content";

struct WebGame {
    std::unique_ptr<app::Program> program;
    std::unique_ptr<app::Automation> automation;
    std::string reply;
    bool firstFrameTold = false;
};

// The page's one game: it lives until the page closes (the main loop never returns to main).
WebGame* game = nullptr;

void frame() {
    game->program->frame();
    if (!game->firstFrameTold) {
        game->firstFrameTold = true;
        EM_ASM({
            if (Module.tovrenFirstFrame) Module.tovrenFirstFrame();
        });
    }
}

}  // namespace

/// One automation request line in, one reply line out (valid until the next call). Steps run
/// frames of the fixed step at once, between two of the browser's frames.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tovren_automation(const char* request) {
    if (!game || !game->automation) return R"({"ok":false,"error":"the game has not started"})";
    game->reply = game->automation->handle(request ? request : "");
    return game->reply.c_str();
}

/// The device's tilt from the page's orientation events: -1 (left) .. 1 (right); NaN: no sensor.
extern "C" EMSCRIPTEN_KEEPALIVE void tovren_tilt(float tilt) {
    if (game && game->program) engine::os::setDeviceTilt(tilt);
}

int main() {
    app::ProgramConfig config;
    config.dataFolder = kDataFolder;
    config.contentFolder = kContentFolder;
    config.display = app::Display::Window;
    app::StartError error;
    auto program = app::Program::start(config, error);
    if (!program) {
        std::cerr << "tovren: " << error.message << '\n';
        EM_ASM({
            if (Module.tovrenFailed) Module.tovrenFailed(UTF8ToString($0));
        }, error.message.c_str());
        return 1;
    }
    game = new WebGame();
    game->program = std::move(program);
    app::Program& p = *game->program;
    game->automation = std::make_unique<app::Automation>(p.engine(), [&p] { p.fixedFrame(); });
    // 0: at the browser's own frame rate (requestAnimationFrame); true: main does not return here.
    emscripten_set_main_loop(frame, 0, true);
    return 0;
}
