// The `ads` command: handed to the simulated networks, which know their own request keys.
#include "app/protocol/automation_command.h"
#include "sdk/automation.h"

namespace app::automation {

namespace {

void ads(Context&, const Request& r, Json& reply) {
    // The request object as parsed, and the reply filled in place: no text in between.
    std::string error;
    if (!sdk::automationAds(r.json(), reply, error)) throw CommandError(error);
}

constexpr Command kAdsCommands[] = {{"ads", ads, "since clear configure action consent"}};

}  // namespace

std::span<const Command> adsCommands() { return kAdsCommands; }

}  // namespace app::automation
