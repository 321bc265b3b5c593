#pragma once
// VehicleControl: the one small value every driver writes (keyboard, game controller, on-screen
// controls, the automation `drive` command, a game's own autopilot) and the vehicle reads each step.
namespace vehicle {

struct VehicleControl {
    /// 0..1 forward drive; below 0 drives backwards.
    float throttle = 0.f;
    /// 0..1 service brake; held at a standstill (with no throttle) it reverses.
    float brake = 0.f;
    /// -1 full left .. 1 full right.
    float steer = 0.f;
    bool handbrake = false;
    friend bool operator==(const VehicleControl&, const VehicleControl&) = default;
};

}  // namespace vehicle
