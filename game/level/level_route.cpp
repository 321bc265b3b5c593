/*
 * Measures a level's route, finds the one that starts nearest a given position, and describes the
 * route's data to the content registry.
 */
#include "game/level/level_route.h"

#include <limits>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace game {

// Height differences are left out. Starting at the second waypoint makes an empty or one-point
// route 0 long.
float LevelRoute::length() const {
    float total = 0.f;
    for (std::size_t i = 1; i < waypoints.size(); ++i) {
        const glm::vec3 d = waypoints[i] - waypoints[i - 1];
        total += glm::length(glm::vec2(d.x, d.z));
    }
    return total;
}

LevelRoute* LevelRoute::nearestActive(const glm::vec3& from) {
    LevelRoute* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (LevelRoute* r : engine::world().findComponents<LevelRoute>()) {
        // Two points are the least that make a way; the check also keeps front() off an empty
        // list.
        if (!r->enabled() || r->waypoints.size() < 2) continue;
        const float d = glm::length(r->waypoints.front() - from);
        // Strictly less, so the first route found wins a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = r;
        }
    }
    return best;
}

void registerLevelRoute(engine::ComponentRegistry& r) {
    r.addStruct<RouteSlowStretch>("RouteSlowStretch", [](engine::FieldList<RouteSlowStretch>& f) {
        f.field("from", &RouteSlowStretch::from);
        f.field("to", &RouteSlowStretch::to);
        f.positive("speed", &RouteSlowStretch::speed);
    });
    r.add<LevelRoute>("LevelRoute", [](engine::FieldList<LevelRoute>& f) {
        f.field("waypoints", &LevelRoute::waypoints);
        f.field("slowStretches", &LevelRoute::slowStretches);
    });
}

}  // namespace game
