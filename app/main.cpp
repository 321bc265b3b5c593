// tovren: the game. Parses the command line, starts the program and hands it to a runner.
#include <fstream>
#include <iostream>

#include "app/options.h"
#include "app/program.h"
#include "app/runner.h"
#include "app/signals.h"

int main(int argc, char** argv) {
    const app::ParseResult parsed = app::parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::cerr << "tovren: " << parsed.error << '\n';
        return app::kUsageExitCode;
    }
    const app::Options& o = parsed.options;
    if (o.help) {
        std::cout << app::usage();
        return 0;
    }
    // Opened before the program starts, so an unreadable path ends the run before any engine or
    // window exists.
    std::ifstream script;
    if (!o.script.empty()) {
        script.open(o.script);
        if (!script) {
            std::cerr << "tovren: cannot read the script '" << o.script << "'\n";
            return app::kUsageExitCode;
        }
    }
    app::installQuitSignals();
    app::ProgramConfig config;
    config.dataFolder = o.dataDir;
    config.seed = o.seed;
    config.scene = o.scene;
    // --render counts only together with headless: headless alone draws nothing, headless with
    // render is Offscreen, and without headless the result is Window whatever render says.
    config.display = !o.headless ? app::Display::Window : o.render ? app::Display::Offscreen : app::Display::Headless;
    config.ads = o.ads;
    app::StartError error;
    auto program = app::Program::start(config, error);
    if (!program) {
        std::cerr << "tovren: " << error.message << '\n';
        // An unknown scene returns the usage code, other start failures return 1.
        return error.badCommandLine ? app::kUsageExitCode : 1;
    }
    // The first match wins: automation reads stdin even when a script was given, and the frame
    // count matters only when neither is set.
    if (o.automation) return app::runAutomation(*program, std::cin, std::cout);
    if (!o.script.empty()) return app::runScript(*program, script, o.script, std::cout);
    return app::runFrames(*program, o.frames);
}
