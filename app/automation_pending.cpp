// Commands of subsystems this build does not have yet. They answer so plainly rather than
// pretending to work; each moves to its own group when its subsystem lands.
#include "app/automation_command.h"

namespace app::automation {

namespace {

void notYet(Context&, const Request& r, Json&) {
    throw CommandError("'" + r.cmd() + "' is not available yet");
}

constexpr Command kCommands[] = {
    {"get", notYet}, {"set", notYet},  {"tap", notYet},        {"drive", notYet},
    {"text", notYet}, {"ads", notYet}, {"screenshot", notYet},
};

}  // namespace

std::span<const Command> pendingCommands() { return kCommands; }

Json readField(Context&, const Request& r, const std::string&, const std::string&, const std::string&) {
    r.fail("field and text conditions are not available yet");
}

}  // namespace app::automation
