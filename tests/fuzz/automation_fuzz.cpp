// Fuzz target: the automation request handler. Each input is a few request lines, handled one by
// one against the shipped game running headless. A request may ask for up to a million frames; the
// frame function runs only the first few of each input, so a run stays fast and still reaches the
// game's hooks. A `quit` ends that game and the next input starts a fresh one.
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/protocol/automation.h"
#include "app/shell/program.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kFramesPerInput = 24;

struct Game {
    testsupport::TempDir data{"tovren-fuzz"};
    std::unique_ptr<app::Program> program;
    std::unique_ptr<app::Automation> automation;
    int framesLeft = 0;

    void start() {
        automation.reset();
        program.reset();
        app::ProgramConfig config;  // the built-in content folder
        config.dataFolder = data.path();
        config.beforeFirstScene = [](app::GameRun& p) { p.engine().log().setEcho(false); };
        app::StartError error;
        program = app::Program::start(config, error);
        if (!program) __builtin_trap();  // the shipped game must start
        automation = std::make_unique<app::Automation>(program->engine(), [this] {
            if (framesLeft > 0) {
                --framesLeft;
                program->fixedFrame();
            }
        });
    }
};

Game* g_game = nullptr;

Game& game() {
    if (!g_game) g_game = new Game;
    return *g_game;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game().start();
    // The engine's process-wide handle table came up during start, after the game object: a static
    // game would be torn down after that table at exit. This one goes first.
    std::atexit([] {
        delete g_game;
        g_game = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Game& g = game();
    if (g.program->engine().quitRequested()) g.start();
    g.framesLeft = kFramesPerInput;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        const std::string reply = g.automation->handle(line);
        // Every request gets exactly one line back, an object that says ok or not.
        if (reply.empty() || reply.front() != '{' || reply.find('\n') != std::string::npos) __builtin_trap();
        if (reply.rfind("{\"ok\":", 0) != 0 && reply.rfind("{\"ok\" :", 0) != 0) __builtin_trap();
        // An error quotes what it was given escaped: no control character, none cut off at a NUL.
        if (reply.find("\"error\"") != std::string::npos) {
            const auto parsed = nlohmann::json::parse(reply, nullptr, false);
            const auto error = parsed.is_object() ? parsed.find("error") : parsed.end();
            if (!parsed.is_object() || error == parsed.end() || !error->is_string()) __builtin_trap();
            for (const char c : error->get_ref<const std::string&>())
                if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
        }
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    engine::log().clear();
    return 0;
}
