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

class LevelRoute : public engine::Component {
public:
    /// World positions in metres, first at (or just ahead of) the start point, last inside the
    /// goal's drop-off. Editor-set. Curves want a point every few metres; the follower smooths.
    std::vector<glm::vec3> waypoints;

    /// Length along the ground (x, z) in metres.
    [[nodiscard]] float length() const;

    /// The active route whose start lies nearest `from` (the truck as the level starts), or null.
    [[nodiscard]] static LevelRoute* nearestActive(const glm::vec3& from);
};

/// Registers LevelRoute with its `waypoints` field.
void registerLevelRoute(engine::ComponentRegistry& r);

}  // namespace game
