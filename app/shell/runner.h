#pragma once
// The ways the executable drives a started Program. Each returns the process exit code.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

class Program;
class Recorder;

/// Runs frames until `frames` have run, the game quits (or its window is closed) or Ctrl-C
/// arrives. In a window, or headless without a frame limit, the loop keeps to at most 60 frames a
/// second so an idle game does not spin a core; headless with a limit it runs flat out. With a
/// limit it ends with one summary line on `out`: frames run, game time and the state hash. Exit code 0.
int runFrames(Program& program, std::optional<std::int64_t> frames, std::ostream& out);

/// Automation over a stream pair (frames of the fixed step, also in a window): one reply line per request line, flushed at once. Blank lines
/// are skipped. Ends at end of input, on `quit`, or on Ctrl-C. Exit code 0.
/// `recorder`, when given, is handed each request before it runs.
int runAutomation(Program& program, std::istream& in, std::ostream& out, Recorder* recorder = nullptr);

/// The same commands from a file; blank lines and lines starting with # are skipped. Each failed
/// command is also reported on stderr with its line number. Exit code 0, or 1 if any command failed.
int runScript(Program& program, std::istream& script, const std::string& scriptName, std::ostream& out,
              Recorder* recorder = nullptr);

}  // namespace app
