#pragma once
// Pilot: the autopilot's driving decisions, one physics step at a time. It follows a RoutePath by
// pure pursuit (steering toward a point a speed-dependent distance ahead on the route) and plans
// its speed from what lies ahead: the route's curvature, the ground's bumps and crests (heights the
// caller samples along the route) and how the crates ride (their speed relative to the bed).
// One knob, `care` 0..1: 1 drives as gently as a patient player, 0 flat out and swerving (it
// straightens up only for a ramp up ahead, as anyone aims at a bridge).
// Pure: no engine; what it needs arrives in a Sense, what it does leaves as a VehicleControl.
#include <array>

#include <glm/glm.hpp>

#include "game/autopilot/route_path.h"
#include "vehicle/vehicle_control.h"

namespace game::autopilot {

/// Ground heights sampled along the route ahead of the truck.
inline constexpr int kGroundSamples = 14;
inline constexpr float kGroundFirst = 4.f;    // metres ahead of the truck's progress: clear of its own front
inline constexpr float kGroundSpacing = 1.5f; // metres between samples

struct Sense {
    glm::vec3 position{0.f};
    /// The truck's forward direction (need not be level).
    glm::vec3 forward{0.f, 0.f, 1.f};
    /// Forward speed, m/s (negative backwards).
    float speed = 0.f;
    /// Fastest crate on the bed relative to the bed under it, m/s; 0 without crates.
    float crateSlip = 0.f;
    /// Ground height at progress + kGroundFirst + i * kGroundSpacing; NaN where nothing was hit.
    std::array<float, kGroundSamples> ground{};
    bool groundValid = false;
};

struct Truck {
    float wheelBase = 3.2f;
    float maxSteerDegrees = 32.f;
    float topSpeed = 22.f;
    /// Where in its weave a careless drive starts, 0..1 of a swing; runs of one seed repeat.
    float weavePhase = 0.f;
};

class Pilot {
public:
    void reset(float care, const Truck& truck);
    /// Carries on from `progress` metres along the route (after a change of care).
    void resume(float progress) { progress_ = progress; }
    /// The control for the next step of `dt` seconds.
    [[nodiscard]] vehicle::VehicleControl decide(const RoutePath& path, const Sense& sense, float dt);

    /// Metres along the route so far (may pass the route's length at the goal).
    [[nodiscard]] float progress() const { return progress_; }
    /// The speed the plan asked for in the last step, m/s.
    [[nodiscard]] float plannedSpeed() const { return planned_; }
    [[nodiscard]] float care() const { return care_; }

    /// Speed allowed by the road at arc length `s` (curvature and the end of the route), m/s.
    [[nodiscard]] float roadLimit(const RoutePath& path, float s) const;
    /// Speed allowed by the ground ahead, m/s: a crest or a dip of grade change `dg` (dimensionless)
    /// over a sample spacing throws the load upward at speed².dg/spacing.
    [[nodiscard]] float groundLimit(const Sense& sense) const;

private:
    float care_ = 1.f;
    Truck truck_;
    float progress_ = 0.f;
    float planned_ = 0.f;
    float caution_ = 1.f;   // 1, or less after the crates slid: the plan slows down and recovers slowly
    float throttle_ = 0.f, brake_ = 0.f, steer_ = 0.f;
    float clock_ = 0.f;
    float stuck_ = 0.f, reversing_ = 0.f;
};

}  // namespace game::autopilot
