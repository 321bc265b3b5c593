// tovren: the game. Parses the command line, starts the program and hands it to a runner.
#include <fstream>
#include <iostream>
#include <optional>

#include <unistd.h>

#include "app/harness/autopilot_run.h"
#include "app/shell/options.h"
#include "app/shell/program.h"
#include "app/replay/recorder.h"
#include "app/replay/replay.h"
#include "app/shell/runner.h"
#include "app/harness/session.h"
#include "app/shell/signals.h"

namespace {

app::Display displayOf(const app::Options& o) {
    if (!o.headless) return app::Display::Window;
    // An autopilot run keeps one picture, its finish shot: only the frames before it are drawn.
    if (o.renderCaptures || (o.render && o.autopilot)) return app::Display::Captures;
    return o.render ? app::Display::Offscreen : app::Display::Headless;
}

}  // namespace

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
    app::installQuitSignals();
    if (!o.replay.empty()) {
        app::ReplayConfig rc;
        rc.file = o.replay;
        rc.verify = o.verify;
        rc.display = displayOf(o);
        rc.start = app::Program::startRun;
        return app::runReplay(rc, std::cout, std::cerr);
    }
    std::ifstream script;
    if (!o.script.empty()) {
        script.open(o.script);
        if (!script) {
            std::cerr << "tovren: cannot read the script '" << o.script << "'\n";
            return app::kUsageExitCode;
        }
    }
    std::unique_ptr<app::Recorder> recorder;
    std::string why;
    if (!o.record.empty() && !(recorder = app::Recorder::create(o.record, &why))) {
        std::cerr << "tovren: " << why << '\n';
        return app::kUsageExitCode;
    }
    app::ProgramConfig config;
    config.dataFolder = o.dataDir;
    // A session without --data-dir plays on a fresh store of its own, never on the player's.
    std::optional<app::ScratchDataFolder> scratch;
    if (o.session && o.dataDir.empty()) {
        config.dataFolder = scratch.emplace().path();
        if (config.dataFolder.empty()) {
            std::cerr << "tovren: --session: cannot make a scratch data folder in " << std::filesystem::temp_directory_path()
                      << "; give one with --data-dir\n";
            return 1;
        }
    }
    config.seed = o.seed;
    config.scene = o.scene;
    config.display = displayOf(o);
    config.ads = o.ads;
    if (recorder) {
        config.beforeFirstScene = [&](app::GameRun& p) {
            app::RecordingStart start;
            start.seed = o.seed;
            start.scene = o.scene;
            start.ads = o.ads;
            start.window = p.window() != nullptr;
            recorder->begin(p, std::move(start));
        };
    }
    // The autopilot's picture of the finish is a bonus: without offscreen drawing it runs headless.
    config.offscreenOptional = o.autopilot.has_value();
    app::StartError error;
    auto program = app::Program::start(config, error);
    if (!program) {
        std::cerr << "tovren: " << error.message << '\n';
        return error.badCommandLine ? app::kUsageExitCode : 1;
    }
    int code = 0;
    if (o.automation) code = app::runAutomation(*program, std::cin, std::cout, recorder.get());
    else if (!o.script.empty()) code = app::runScript(*program, script, o.script, std::cout, recorder.get());
    else if (o.session) {
        app::SessionRun run;
        run.minutes = *o.session;
        run.seed = o.seed;
        code = app::runSession(*program, run, std::cout, std::cerr);
    } else if (o.autopilot) {
        app::AutopilotRun run;
        run.care = *o.autopilot;
        run.level = o.level;
        run.finishShot = o.finishShot;
        run.progressInPlace = isatty(STDERR_FILENO) != 0;
        // The level table is known once the menu is loaded: a level it lacks is a bad command line.
        if (const std::string bad = app::checkAutopilotRun(run); !bad.empty()) {
            std::cerr << "tovren: " << bad << '\n';
            return app::kUsageExitCode;
        }
        code = app::runAutopilot(*program, run, std::cout, std::cerr);
    } else code = app::runFrames(*program, o.frames, std::cout);
    if (recorder && !recorder->finish(&why)) {
        std::cerr << "tovren: " << why << '\n';
        return 1;
    }
    return code;
}
