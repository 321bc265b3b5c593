#pragma once
// The autopilot's run from the command line (--autopilot CARE [--level N]): from the menu into one
// level or every level of the level table in turn, each started as its level button starts it,
// driven by the autopilot to its end. One line per level on `out`; a progress indicator on
// `progress` while it drives.
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

class GameRun;

struct AutopilotRun {
    float care = 1.f;
    /// The level as the menu numbers it (1 is the first); none: every level from the first.
    std::optional<int> level;
    /// Where to save a picture of the last finish; empty: none. Needs a display or offscreen drawing.
    std::string finishShot;
    /// Game seconds a level may take before the run gives it up.
    double timeLimit = 300.0;
    /// Redraw the progress indicator in place (a terminal) rather than a line every tenth.
    bool progressInPlace = false;
};

/// Checks the run against the level table of the started program (the menu's, registered as it
/// loads): empty when the level asked for is there, else one line saying what is wrong. main()
/// asks before the run starts, so `--level 31` of 30 is a bad command line.
[[nodiscard]] std::string checkAutopilotRun(const AutopilotRun& run);

/// "[##########..........]" for a share of the route driven; NaN (a route of no sane length)
/// shows as nothing driven, below 0 as nothing, above 1 as all of it.
[[nodiscard]] std::string progressBar(float share, int width = 20);

/// Exit code 0 when every level came to an end (complete or failed) and the picture, if asked for,
/// was saved; 1 when a level could not be loaded, had no route or ran out of time; 2 when the run
/// asks for a level the table does not hold (checkAutopilotRun, said on `progress`).
int runAutopilot(GameRun& program, const AutopilotRun& run, std::ostream& out, std::ostream& progress);

}  // namespace app
