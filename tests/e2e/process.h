#pragma once
// Runs the built `tovren` as a child process (no shell): feeds it stdin, collects stdout and stderr,
// and kills it if it outlives a time limit.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace e2e {

struct ProcessResult {
    /// Exit status; 128 + signal number when it was killed by a signal.
    int exitCode = -1;
    std::string out;
    std::string err;
    bool timedOut = false;
};

/// Runs TOVREN_BINARY_DIR/bin/tovren with `args`. `env` entries (NAME, value) are set on top of this
/// process's environment. `interruptWhen` and `killWhen`, when given, are asked after each piece of
/// output arrives; once one answers true the child gets SIGINT (Ctrl-C), or SIGKILL for `killWhen`
/// (which may wait a moment itself first, to land inside what follows). Waiting for output rather than
/// for a time keeps a slow start (a sanitizer build on a busy machine) from being hit too early.
ProcessResult runTovren(const std::vector<std::string>& args, const std::string& input = {},
                        const std::vector<std::pair<std::string, std::string>>& env = {}, int timeoutMs = 30000,
                        const std::function<bool(const ProcessResult&)>& interruptWhen = {},
                        const std::function<bool(const ProcessResult&)>& killWhen = {});

/// The environment that gives a run `home` for its home and its data folder, away from the user's.
inline std::vector<std::pair<std::string, std::string>> isolated(const testsupport::TempDir& home) {
    return {{"XDG_DATA_HOME", home.path().string()}, {"HOME", home.path().string()}};
}

/// The lines of `text`, without their newlines.
std::vector<std::string> lines(const std::string& text);

}  // namespace e2e
