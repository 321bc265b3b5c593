#pragma once
// The driving camera: it follows the player vehicle from behind and above, easing towards its
// place; it swings round to look back while the truck reverses, and never ends inside the world:
// where a solid, unmoving collider lies on its line to the truck it pulls in along that line
// (one physics ray a frame). CarSelectionCamera, on the same object, is the showroom mode: while it is enabled the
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
    /// Metres kept clear of what the line to the truck hits, and the least distance it pulls in to.
    float clearance = 0.35f;
    float minDistance = 1.2f;
    /// Backwards faster than this (m/s) it swings round to look back, forwards faster than
    /// `forwardSpeed` it swings back behind; how quickly it swings (per second).
    float reverseSpeed = 1.f;
    float forwardSpeed = 0.5f;
    float swingSharpness = 3.f;

    void onLateFrame() override;

private:
    float behind_ = 1.f;  // 1 behind the truck, -1 in front of it looking back, eased between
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
