// The autopilot drives level 1 headless (no drawing), from the menu as the level button starts it;
// prints the simulation's time per frame. Built natively and for the web (run under node), so
// tools/web/bench.sh can set the two side by side in one run. Takes the fastest of a few drives.
#include <cstdio>
#include <iostream>
#include <sstream>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/harness/autopilot_run.h"
#include "app/shell/program.h"
#include "app/harness/session.h"
#include "bench/bench_util.h"
#include "engine/core/engine.h"

int main(int argc, char** argv) {
    const int drives = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<double> perFrame;
    std::int64_t frames = 0;
    std::string outcome;
    for (int i = 0; i < drives; ++i) {
        app::ProgramConfig config;
        app::ScratchDataFolder scratch;
        config.dataFolder = scratch.path();
        config.display = app::Display::Headless;
        app::StartError error;
        auto program = app::Program::start(config, error);
        if (!program) {
            std::cerr << "autopilot_drive: " << error.message << '\n';
            return 1;
        }
        app::AutopilotRun run;
        run.care = 1.f;
        run.level = 1;
        std::ostringstream out, progress;
        const std::int64_t before = program->engine().clock().frameCount;
        const double t0 = bench::nowSeconds();
        const int code = app::runAutopilot(*program, run, out, progress);
        const double t1 = bench::nowSeconds();
        frames = program->engine().clock().frameCount - before;
        if (code != 0 || frames <= 0) {
            std::cerr << "autopilot_drive: the drive did not finish: " << out.str() << '\n';
            return 1;
        }
        outcome = out.str();
        perFrame.push_back((t1 - t0) / static_cast<double>(frames));
    }
    std::sort(perFrame.begin(), perFrame.end());
    std::cout << outcome;
    std::printf("autopilot_drive: level 1, %lld frames, %.1f us per frame (fastest of %d)\n",
                static_cast<long long>(frames), perFrame.front() * 1e6, drives);
    return 0;
}
