#pragma once
// What the showroom says about a truck: its name, its top speed, its grip and its bed, read from the
// truck's own settings, and which of them sets it apart from the other trucks of the table.
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace vehicle {
class VehicleController;
}

namespace game {

struct TruckFigures {
    std::string name;
    /// The controller's top speed, km/h.
    float topSpeed = 0.f;
    /// The wheels' mean friction: the share of its load a tyre can push sideways or forwards.
    float grip = 0.f;
    /// The cargo bed's floor, width by length in metres (the crate watch's volume); 0 without one.
    glm::vec2 bed{0.f};
};

/// The figures of a spawned truck (active or not) called `name`.
[[nodiscard]] TruckFigures figuresOf(const vehicle::VehicleController& truck, const std::string& name);

/// The card's lines: one a figure, marked where this truck is the best or the least of `all` (the
/// table's trucks, this one among them), and "Balanced" when it is neither in any of them.
[[nodiscard]] std::string describe(const TruckFigures& truck, const std::vector<TruckFigures>& all);

}  // namespace game
