// The `levelInfo` command: the level being played as the level setup placed it and the cargo watch
// sees it, so a client can drive to the goal and tell how it went without walking the tree.
#include "app/protocol/automation_command.h"
#include "engine/core/engine.h"
#include "game/catalogue/level_table.h"
#include "game/level/game_timer.h"
#include "game/level/level_hud.h"
#include "game/level/level_manager.h"
#include "game/level/level_state.h"
#include "vehicle/vehicle_controller.h"

namespace app::automation {

namespace {

Json vecJson(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }

Json place(const engine::SceneObject& o) {
    return Json{{"path", o.path()}, {"position", vecJson(o.transform().position())}, {"forward", vecJson(o.transform().forward())}};
}

void levelInfo(Context& ctx, const Request& r, Json& reply) {
    auto* lm = ctx.engine.world().findComponent<game::LevelManager>();
    if (!lm) r.fail("scene '" + ctx.engine.scenes().activeName() + "' is not a level scene (it has no LevelManager)");
    reply["scene"] = ctx.engine.scenes().activeName();
    reply["localLevel"] = lm->levelSelect;
    reply["entry"] = lm->entry();
    const engine::SceneObject* start = lm->startPoint();
    reply["start"] = start ? place(*start) : Json(nullptr);
    // The goal the level setup showed: a marker the entry names but the scene lacks shows none.
    const engine::SceneObject* goal = lm->goalPoint();
    reply["goal"] = goal && goal->activeSelf() ? place(*goal) : Json(nullptr);
    vehicle::VehicleController* truck = lm->currentVehicle();
    reply["truck"] = truck ? place(truck->object()) : Json(nullptr);
    reply["goalDistance"] = truck && goal && goal->activeSelf() ? Json(game::LevelHud::groundDistance(truck->transform().position(),
                                                                                goal->transform().position()))
                                          : Json(nullptr);
    const auto* hud = ctx.engine.world().findComponent<game::LevelHud>();
    reply["stuck"] = hud ? hud->stuckShown() : false;
    if (truck) reply["truck"]["speed"] = truck->forwardSpeed();
    const game::LevelState level = game::levelState();
    reply["crates"] = level.cratesOnBed;
    reply["armed"] = level.armed;
    reply["delivered"] = Json{{"small", level.deliveredSmall}, {"large", level.deliveredLarge}};
    reply["finished"] = level.finished;
    const auto* clock = ctx.engine.world().findComponent<game::GameTimer>();
    reply["clock"] = clock ? clock->myTimer : 0.f;
}

constexpr Command kLevelCommands[] = {{"levelInfo", levelInfo, ""}};

}  // namespace

std::span<const Command> levelCommands() { return kLevelCommands; }

}  // namespace app::automation
