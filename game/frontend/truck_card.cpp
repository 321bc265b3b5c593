/*
 * Builds the showroom text for a truck in two steps. figuresOf reads a spawned truck's controller,
 * wheels and bed into plain numbers; describe ranks those against the whole table's and prints one
 * marked line per figure. The figures of all the trucks have to be gathered before the second
 * step, since a mark depends on the others.
 */
#include "game/frontend/truck_card.h"

#include <cmath>
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/level/small_in_volume.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_wheel.h"

namespace game {

namespace {

// Walks the whole subtree, so wheels count at any depth; the caller starts sum and count at zero.
void addGrip(const engine::SceneObject& o, float& sum, int& count) {
    if (const auto* w = o.getComponent<vehicle::VehicleWheel>()) {
        sum += w->frictionSlip;
        ++count;
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) addGrip(*o.child(i), sum, count);
}

/// -1 when `value` is the least of `all`'s, +1 when the greatest, 0 otherwise (or when all are alike).
template <class Figure>
int rank(const TruckFigures& truck, const std::vector<TruckFigures>& all, Figure figure) {
    const float v = figure(truck);
    bool greatest = true, least = true, alike = true;
    for (const TruckFigures& other : all) {
        const float o = figure(other);
        // Ties keep the flag: with speeds 80, 100 and 100, both trucks at 100 rank 1 and the one
        // at 80 ranks -1.
        greatest = greatest && v >= o;
        least = least && v <= o;
        alike = alike && std::abs(v - o) < 1e-4f;
    }
    // Tested first because equal values are greatest and least at once. A lone truck also ends
    // here with 0.
    if (alike) return 0;
    return greatest ? 1 : least ? -1 : 0;
}

std::string line(const char* format, double a, double b = 0.0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

TruckFigures figuresOf(const vehicle::VehicleController& truck, const std::string& name) {
    TruckFigures f;
    f.name = name;
    f.topSpeed = truck.maxSpeed * 3.6f;
    float sum = 0.f;
    int count = 0;
    addGrip(truck.object(), sum, count);
    f.grip = count ? sum / static_cast<float>(count) : 0.f;
    if (const auto* bed = truck.object().getComponentInChildren<smallInVolume>(true))
        if (const auto* box = bed->object().getComponent<engine::physics::BoxCollider>()) {
            // The collider's size is local, so the object's world scale is applied; y, the height,
            // is dropped.
            const glm::vec3 scale = bed->transform().lossyScale();
            f.bed = {box->size.x * scale.x, box->size.z * scale.z};
        }
    return f;
}

std::string describe(const TruckFigures& truck, const std::vector<TruckFigures>& all) {
    const int speed = rank(truck, all, [](const TruckFigures& t) { return t.topSpeed; });
    const int grip = rank(truck, all, [](const TruckFigures& t) { return t.grip; });
    // Beds compare by floor area: 2 x 6 (12) beats 2.5 x 4 (10).
    const int bed = rank(truck, all, [](const TruckFigures& t) { return t.bed.x * t.bed.y; });
    auto mark = [](int r, const char* best, const char* least) { return std::string(r > 0 ? best : r < 0 ? least : ""); };
    std::string text = line("Top speed %.0f km/h", std::round(truck.topSpeed)) + mark(speed, " - fastest", " - slowest") +
                       "\n" + line("Grip %.2f", truck.grip) + mark(grip, " - best grip", " - least grip") + "\n" +
                       line("Bed %.1f x %.1f m", truck.bed.x, truck.bed.y) + mark(bed, " - biggest", " - smallest");
    // A lone truck ranks 0 in everything too, hence the size check.
    if (speed == 0 && grip == 0 && bed == 0 && all.size() > 1) text += "\nBalanced: the middle in all three";
    return text;
}

}  // namespace game
