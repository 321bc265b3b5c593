/*
 * Drives a started Program in one of two ways: a paced loop of its own, or request lines that step
 * frames through callbacks into the Program. Both ways test for a stop before each frame or line,
 * so work already begun is finished first. Requests go through trimming, then the optional
 * recorder, then the automation handler, whose reply is flushed before the next line is read.
 */
#include "app/shell/runner.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "app/protocol/automation.h"
#include "app/shell/program.h"
#include "app/replay/recorder.h"
#include "app/shell/signals.h"
#include "app/protocol/state_hash.h"
#include "engine/core/engine.h"
#include "engine/store/settings.h"

namespace app {

namespace {

// The signal is tested as well as the engine's flag, because one that arrives between frames has
// not yet been turned into a quit request.
bool stopping(Program& p) { return p.engine().quitRequested() || quitSignalled(); }

/// The line without a trailing carriage return and surrounding blanks.
std::string_view trimmed(const std::string& line) {
    // The view points into `line`, so it is good only until the next getline overwrites that
    // string. A line of blanks gives an empty view.
    std::string_view v = line;
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    return v;
}

}  // namespace

int runFrames(Program& program, std::optional<std::int64_t> frames, std::ostream& out) {
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(program.engine().config().fixedFrameSeconds));
    auto next = Clock::now();
    for (std::int64_t n = 0; !frames || n < *frames; ++n) {
        if (stopping(program)) break;
        program.frame();
        if (!frames || program.window()) {
            // The deadline moves by whole steps, not from the current time, so small delays even
            // out: with a 10 ms step, a frame ending 4 ms late skips its sleep and leaves 6 ms to
            // the next deadline.
            next += step;
            const auto now = Clock::now();
            // After a long stall, start afresh rather than racing to catch up.
            if (next < now - step) next = now;
            std::this_thread::sleep_until(next);
        }
    }
    // Also reached after an early quit, so the count comes from the engine's clock, not from the
    // limit.
    if (frames) {
        const engine::Clock& c = program.engine().clock();
        StateHasher hasher;
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", c.time);
        out << "tovren: " << c.frameCount << " frames, " << time << " s of game time, state hash "
            << hashText(hasher.hash(program.engine(), engine::trySettings())) << '\n';
    }
    return 0;
}

int runAutomation(Program& program, std::istream& in, std::ostream& out, Recorder* recorder) {
    Automation automation(program.engine(), [&program] { program.fixedFrame(); }, [&program] { program.drawNow(); });
    std::string line;
    while (!stopping(program) && std::getline(in, line)) {
        const std::string_view request = trimmed(line);
        if (request.empty()) continue;
        if (recorder) recorder->command(request);
        out << automation.handle(request) << '\n';
        out.flush();
    }
    return 0;
}

int runScript(Program& program, std::istream& script, const std::string& scriptName, std::ostream& out,
              Recorder* recorder) {
    Automation automation(program.engine(), [&program] { program.fixedFrame(); }, [&program] { program.drawNow(); });
    std::string line;
    int lineNumber = 0;
    int failures = 0;
    while (!stopping(program) && std::getline(script, line)) {
        // Counted before the skip below, so reported numbers match the file.
        ++lineNumber;
        const std::string_view request = trimmed(line);
        if (request.empty() || request.front() == '#') continue;
        if (recorder) recorder->command(request);
        const std::string reply = automation.handle(request);
        out << reply << '\n';
        out.flush();
        // A plain prefix test: it relies on replies beginning with exactly these characters. A
        // failure is counted and the script carries on.
        if (reply.starts_with("{\"ok\":false")) {
            ++failures;
            std::cerr << "tovren: " << scriptName << ":" << lineNumber << ": " << reply << '\n';
        }
    }
    return failures ? 1 : 0;
}

}  // namespace app
