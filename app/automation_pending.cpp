// Commands of subsystems this build does not have yet. They answer so plainly rather than
// pretending to work; each moves to its own group when its subsystem lands.
#include "app/automation_command.h"

namespace app::automation {

namespace {

void notYet(Context&, const Request& r, Json&) {
    throw CommandError("'" + r.cmd() + "' is not available yet");
}

constexpr Command kCommands[] = {
    {"drive", notYet},
    {"screenshot", notYet},
};

}  // namespace

std::span<const Command> pendingCommands() { return kCommands; }

}  // namespace app::automation
