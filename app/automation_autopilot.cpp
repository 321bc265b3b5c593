// The `autopilot` command: switches the autopilot on with a care from 0 (flat out, swerving) to 1
// (gentle), or off with "off": true; with neither it only reports. It drives through the same
// driver path as `drive` and the keys, from the frames that follow.
#include "app/automation_command.h"
#include "game/autopilot/autopilot.h"

namespace app::automation {

namespace {

void autopilot(Context&, const Request& r, Json& reply) {
    const bool off = r.optBool("off", false);
    if (off && r.has("care")) r.fail("give \"care\" (0 to 1) to switch it on, or \"off\": true, not both");
    if (r.has("care")) {
        const double care = r.number("care");
        if (care < 0.0 || care > 1.0) r.fail("\"care\" must be from 0 to 1, got " + r.json()["care"].dump());
        game::Autopilot::engage(static_cast<float>(care));
    } else if (off) {
        game::Autopilot::disengage();
    }
    const game::Autopilot* a = off ? nullptr : game::Autopilot::instance();
    reply["engaged"] = a != nullptr;
    if (!a) return;
    reply["care"] = a->care;
    reply["driving"] = a->driving();
    reply["progress"] = a->progress();
    reply["routeLength"] = a->routeLength();
    reply["plannedSpeed"] = a->plannedSpeed();
    reply["cratesRiding"] = a->cratesRiding();
    reply["cratesCarried"] = a->cratesCarried();
}

constexpr Command kCommands[] = {{"autopilot", autopilot}};

}  // namespace

std::span<const Command> autopilotCommands() { return kCommands; }

}  // namespace app::automation
