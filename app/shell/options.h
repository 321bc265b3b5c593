#pragma once
// The command line of `tovren`: what the player or a script asked for, checked before anything starts.
// Parsing is pure (no files, no engine), so every flag and every mistake is covered by a table test;
// the paths named are checked apart from it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

struct Options {
    /// No window: a fixed step of real time per frame.
    bool headless = false;
    /// With headless: draw every frame offscreen (screenshots work).
    bool render = false;
    /// With headless: draw offscreen only what a screenshot saves; the frames run as headless.
    bool renderCaptures = false;
    /// Stop after this many frames (free-running mode only).
    std::optional<std::int64_t> frames;
    /// Folder of the settings store instead of the user data folder.
    std::string dataDir;
    /// Seed of the shared random generator.
    std::uint64_t seed = 1;
    /// The command line gave --seed (a replay refuses one: the recording holds its seed).
    bool seedGiven = false;
    /// Scene of the build list to start in instead of build index 0; checked against the list at start-up.
    std::string scene;
    /// Changes to the simulated ad networks' configuration, a JSON object (keys as in data/ads.json).
    std::string ads;
    /// Automation commands as JSON lines on stdin, replies on stdout.
    bool automation = false;
    /// The same commands, read from this file.
    std::string script;
    /// Write everything that reaches the game in this run to this file (app/recording.h).
    std::string record;
    /// Play the run in this recording again instead; with `verify`, check its state hashes.
    std::string replay;
    bool verify = false;
    /// Play a simulated player session of this many minutes and print its ad report (JSON).
    std::optional<double> session;
    /// Let the autopilot drive with this care (0 flat out .. 1 gentle), from the menu into the levels.
    std::optional<float> autopilot;
    /// With autopilot: the one level to drive, as the menu numbers it (1 is the first); without it
    /// every level of the level table in turn.
    std::optional<int> level;
    /// With autopilot: a picture of the last level's finish is saved here (needs a display or --render).
    std::string finishShot;
    /// Print the usage text and exit.
    bool help = false;
};

struct ParseResult {
    Options options;
    /// Empty when the command line is good; otherwise one line saying what is wrong (without the
    /// program name or a newline).
    std::string error;
    [[nodiscard]] bool ok() const { return error.empty(); }
};

/// Parses the arguments after the program name. `--flag value` and `--flag=value` both work.
[[nodiscard]] ParseResult parseOptions(std::span<const std::string_view> args);
/// For main(): argv[1..argc), parsed, then the paths checked (checkPaths).
[[nodiscard]] ParseResult parseOptions(int argc, const char* const* argv);

/// Looks at the file system, changing nothing: --data-dir must be a folder that can be written, or
/// one that can be made (its nearest existing parent is a folder that can be written); --script
/// must not be a folder. Empty when fine, else one line saying what and where.
[[nodiscard]] std::string checkPaths(const Options& options);

/// The usage text `--help` prints (several lines, ending with a newline).
[[nodiscard]] std::string usage();

/// Exit code for a bad command line.
inline constexpr int kUsageExitCode = 2;

}  // namespace app
