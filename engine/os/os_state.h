#pragma once
// Internal: what the os module keeps of the machine, held by the host (Host::state; the current
// engine's host when reached through the functions): the kind of player, the screen size and the
// URL opener with what it was asked to open and the openers still running. A new host starts
// headless at 1280x720 with the default opener and nothing recorded.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/os/platform.h"

namespace engine::os::detail {

struct OsState {
    Platform platform = Platform::Headless;
    int width = 1280;
    int height = 720;
    std::optional<float> tilt;
    std::string opener = "xdg-open";
    bool recording = false;
    std::vector<std::string> opened;
    std::vector<pid_t> running;
};

/// The current engine's host's; null when no engine runs (queries then answer the defaults).
[[nodiscard]] OsState* osState();
/// The current engine's host's, for a change; null, with the line every short form gives when no
/// engine runs (engine::noEngineRunning(form), `form` the call that asked).
[[nodiscard]] OsState* osStateFor(const char* form);

}  // namespace engine::os::detail
