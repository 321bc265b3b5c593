#pragma once
// A simulated player session (--session MINUTES): the headless game played from the menu by a
// seeded simulated player (app/session_player.h) for a span of the game's clock, flat out, and
// what the ad service did meanwhile (app/session_watch.h), written as one JSON report. The same
// seed, content and network settings give the same report.
//
// The span is counted on the game's real-time clock (1/60 s a frame headless), which runs on while
// the game is paused, as a player's watch would; the game-time clock stops then.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

class GameRun;

struct SessionRun {
    double minutes = 30;
    std::uint64_t seed = 1;
    /// A line on `progress` every this many minutes of the session; 0: none.
    double progressEvery = 5;
};

/// Plays the session and writes the report to `report`. Exit code 0, or 1 when the player got
/// stuck (the report then says where, under "stuck").
int runSession(GameRun& program, const SessionRun& run, std::ostream& report, std::ostream& progress);

/// A fresh folder for a session's settings store when the command line names none, so a session
/// never plays on (or writes into) the player's own progress; removed with everything in it when
/// this goes.
class ScratchDataFolder {
public:
    ScratchDataFolder();
    ~ScratchDataFolder();
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace app
