#pragma once
// Replay: plays a recording (app/recording.h) again. The file is read and checked whole first (format
// version, completeness, checksum, then the content digest against this build's), so a file that
// fails is refused before anything runs. The run gets the recorded seed, first scene, ad settings
// and screen size, and a throwaway settings store holding the recorded starting contents (the
// player's own store is never touched); then each frame gets its recorded delta and input events,
// and each automation request runs again where it ran (its frames come from the recording, and a
// screenshot is not taken again).
#include <filesystem>
#include <iosfwd>

#include "app/replay/game_run.h"

namespace app {

struct ReplayConfig {
    std::filesystem::path file;
    /// Compare the state hash at every checkpoint and at the end; stop at the first difference.
    bool verify = false;
    /// Headless (flat out) or offscreen; a window plays at the recorded pace.
    Display display = Display::Headless;
    /// Content folder; empty: as the game finds it.
    std::filesystem::path contentFolder;
    /// Starts the game the recording plays in (the shell's Program::startRun).
    StartGame start;
};

/// Exit code of a recording refused before it runs (as for a bad command line).
inline constexpr int kReplayRefusedExitCode = 2;
/// Exit code of a replay whose state differs from the recording.
inline constexpr int kReplayMismatchExitCode = 1;

/// Plays the recording; says on `out` how it ended and on `err` why it refused or where it
/// differed. Exit code 0; kReplayMismatchExitCode on a difference; 2 for a refused file.
int runReplay(const ReplayConfig& config, std::ostream& out, std::ostream& err);

}  // namespace app
