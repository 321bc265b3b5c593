#pragma once
// LevelRoute: the way through one level, as an ordered list of world positions from its start point
// to its goal. A program follows it (the autopilot) and a tool can draw it; nothing in play reads it.
// One route per local level. It sits on that level's road-block object (switched on only for its
// own level), or beside its start point; a route whose object is off is not this level's.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

/// A stretch of the route a roadside sign asks to be driven slowly (a hazard behind it): from the
/// sign, `from` metres along the route, to `to`, at no more than `speed` m/s.
struct RouteSlowStretch {
    float from = 0.f;
    float to = 0.f;
    float speed = 1.f;
};

class LevelRoute : public engine::Component {
public:
    /// World positions in metres, first at (or just ahead of) the start point, last inside the
    /// goal's drop-off. Editor-set. Curves want a point every few metres; the follower smooths.
    std::vector<glm::vec3> waypoints;
    /// Stretches the level's signs ask to be taken slowly, metres along the route. Editor-set.
    std::vector<RouteSlowStretch> slowStretches;

    /// Length along the ground (x, z) in metres.
    [[nodiscard]] float length() const;

    /// The active route whose start lies nearest `from` (the truck as the level starts), or null.
    [[nodiscard]] static LevelRoute* nearestActive(const glm::vec3& from);
};

/// Registers LevelRoute with its `waypoints` and `slowStretches` fields.
void registerLevelRoute(engine::ComponentRegistry& r);

}  // namespace game
