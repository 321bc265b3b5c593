// The `ads` command: handed to the simulated networks, which know their own request keys.
#include "app/protocol/automation_command.h"
#include "sdk/automation.h"

namespace app::automation {

namespace {

void ads(Context&, const Request& r, Json& reply) {
    Json out = Json::parse(sdk::automationAds(r.json().dump()));
    if (!out.is_object()) r.fail("the networks answered something that is not an object");
    if (!out.value("ok", false)) throw CommandError(out.value("error", std::string("ads: failed")));
    for (auto it = out.begin(); it != out.end(); ++it)
        if (it.key() != "ok" && it.key() != "id") reply[it.key()] = it.value();
}

constexpr Command kCommands[] = {{"ads", ads, "since clear configure action consent"}};

}  // namespace

std::span<const Command> adsCommands() { return kCommands; }

}  // namespace app::automation
