// The `autopilot` command: switches the autopilot on with a care from 0 (flat out, swerving) to 1
// (gentle), or off with "off": true; with neither it only reports. It drives through the same
// driver path as `drive` and the keys, from the frames that follow.
#include "app/protocol/automation_command.h"
#include "engine/core/engine.h"
#include "engine/core/quote.h"
#include "game/autopilot/autopilot.h"
#include "game/catalogue/level_table.h"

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

// `play`: starts a level by its number as the menu shows it (1 is the first), the way its level
// button does: "level_select", the level table's lookup (which sets the local level), the load.
void play(Context& ctx, const Request& r, Json& reply) {
    const int count = game::LevelTable::LevelCount();
    if (count == 0) r.fail("there is no level table (it comes with the menu scene)");
    const int n = static_cast<int>(r.integer("number", 1, count));
    const std::string scene = game::LevelTable::ChooseLevel(n - 1);
    const int loadsBefore = ctx.engine.scenes().loadCount();
    if (!ctx.engine.scenes().loadScene(scene)) r.fail("level " + std::to_string(n) + " names scene " + engine::quote(scene) + ", which cannot be loaded");
    reply["frames"] = ctx.step(1);
    failUnlessLoaded(ctx, r, scene, loadsBefore);
    reply["scene"] = scene;
    reply["localLevel"] = game::LevelTable::LocalLevel();
}

constexpr Command kAutopilotCommands[] = {{"autopilot", autopilot, "care off"}, {"play", play, "number"}};

}  // namespace

std::span<const Command> autopilotCommands() { return kAutopilotCommands; }

}  // namespace app::automation
