// The `drive` command: the player vehicle's control value, written as a driver would. It holds
// until another driver (a key, a stick, the on-screen controls) writes; the truck reads it at the
// physics steps of the frames that follow.
#include "app/protocol/automation_command.h"
#include "vehicle/player.h"

namespace app::automation {

namespace {

double within(const Request& r, const char* key, double min, double max) {
    if (!r.has(key)) return 0.0;
    const double v = r.number(key);
    if (v < min || v > max)
        r.fail(std::string("\"") + key + "\" must be from " + std::to_string(static_cast<int>(min)) + " to " +
               std::to_string(static_cast<int>(max)) + ", got " + r.json()[key].dump());
    return v;
}

void drive(Context&, const Request& r, Json& reply) {
    const double throttle = within(r, "throttle", -1, 1), brake = within(r, "brake", 0, 1),
                 steer = within(r, "steer", -1, 1);
    if (!vehicle::drive(static_cast<float>(throttle), static_cast<float>(brake), static_cast<float>(steer)))
        r.fail("there is no player vehicle in this scene");
    reply["throttle"] = throttle;
    reply["brake"] = brake;
    reply["steer"] = steer;
}

constexpr Command kVehicleCommands[] = {{"drive", drive, "throttle brake steer"}};

}  // namespace

std::span<const Command> vehicleCommands() { return kVehicleCommands; }

}  // namespace app::automation
