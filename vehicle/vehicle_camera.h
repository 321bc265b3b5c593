#pragma once
// The driving camera: it follows the player vehicle from behind and above, easing towards its
// place. CarSelectionCamera, on the same object, is the showroom mode: while it is enabled the
// camera circles slowly around the truck on show instead. Both move only the camera object's
// Transform (the renderer's camera component on the object draws from there).
#include "engine/core/component.h"

namespace vehicle {

class VehicleCamera : public engine::Component {
public:
    /// Metres behind and above the truck, and the height above its origin it looks at.
    float distance = 6.5f;
    float height = 3.f;
    float lookHeight = 1.f;
    /// How quickly it closes on its place (per second of game time); higher is stiffer.
    float followSharpness = 4.f;

    void onLateFrame() override;
};

class CarSelectionCamera : public engine::Component {
public:
    float distance = 7.f;
    float height = 2.2f;
    float lookHeight = 0.8f;
    /// Degrees per second around the truck.
    float orbitSpeed = 10.f;

    void onEnable() override;
    void onLateFrame() override;

private:
    float angle_ = 0.f;  // degrees, 0 looking at the truck's front
};

}  // namespace vehicle
