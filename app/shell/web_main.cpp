// tovren in a browser page: the same program as the executable, driven by the browser's frame
// callback instead of a loop, so nothing blocks the page. The page (tools/web/shell.html) mounts the
// user data folder on IndexedDB and loads it before main runs, sizes the canvas, and may drive the
// game over the same JSON automation commands as the executable, through tovren_automation.
// Every run is recorded from its start, as the executable's --record does, into the page's memory;
// the page's "save a recording" ends the recording (tovren_save_recording) and downloads it, for a
// bug report: the desktop build replays it with --replay --verify to the same state.
#include <emscripten/emscripten.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/protocol/automation.h"
#include "app/replay/recorder.h"
#include "app/shell/program.h"
#include "engine/core/engine.h"
#include "engine/os/platform.h"

namespace {

/// Where the page mounts the folder it keeps in IndexedDB, and where the packaged content lands.
constexpr const char* kDataFolder = "/tovren";
constexpr const char* kContentFolder = "/content";
/// The run's recording, in the page's memory (never in the folder kept in IndexedDB).
constexpr const char* kRecordingFile = "/tmp/tovren-run.rec";

struct WebGame {
    std::unique_ptr<app::Program> program;
    std::unique_ptr<app::Automation> automation;
    std::unique_ptr<app::Recorder> recorder;  // null once saved, or when it could not be made; goes before the program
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
    if (game->recorder) game->recorder->command(request ? request : "");
    game->reply = game->automation->handle(request ? request : "");
    return game->reply.c_str();
}

/// Ends the run's recording and answers where it is, as JSON: {"ok":true,"file":...,"bytes":N}, or
/// {"ok":false,"error":...} (already saved, not recorded, or a write failed). The game plays on,
/// unrecorded; a reload of the page starts a new recording.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tovren_save_recording() {
    static std::string reply;
    if (!game || !game->recorder) {
        reply = R"j({"ok":false,"error":"this run is not being recorded (a recording is saved once a page load)"})j";
        return reply.c_str();
    }
    std::string why;
    const bool ok = game->recorder->finish(&why);
    game->recorder.reset();
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(kRecordingFile, ec);
    if (ok && !ec) {
        reply = std::string(R"({"ok":true,"file":")") + kRecordingFile + R"(","bytes":)" + std::to_string(bytes) + "}";
    } else {
        std::string message = ok ? ec.message() : why;
        for (char& c : message)
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '\'';
        reply = R"({"ok":false,"error":"the recording could not be saved: )" + message + "\"}";
    }
    return reply.c_str();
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
    std::string why;
    auto recorder = app::Recorder::create(kRecordingFile, &why);
    if (!recorder) std::cerr << "tovren: " << why << "; this run is not recorded\n";
    if (recorder) {
        config.beforeFirstScene = [r = recorder.get(), seed = config.seed](app::GameRun& p) {
            app::RecordingStart start;
            start.seed = seed;
            start.window = p.window() != nullptr;
            r->begin(p, std::move(start));
        };
    }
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
    game->recorder = std::move(recorder);
    game->program = std::move(program);
    app::Program& p = *game->program;
    game->automation = std::make_unique<app::Automation>(p.engine(), [&p] { p.fixedFrame(); });
    // 0: at the browser's own frame rate (requestAnimationFrame); true: main does not return here.
    emscripten_set_main_loop(frame, 0, true);
    return 0;
}
