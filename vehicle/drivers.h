#pragma once
// Internal: the keyboard and the game controller as drivers of the player vehicle.
#include "engine/core/input.h"
#include "vehicle/vehicle_control.h"

namespace vehicle::detail {

/// How a held key or a pushed stick reaches the truck: throttle, brake and steering ease towards
/// what the device holds instead of jumping there (keys are all or nothing, and a full-throttle jump
/// throws crates off), and the steering lock falls with speed. Seconds for a full 0..1 change.
struct Easing {
    /// Pedals rise at 1/pedalIn per second; the throttle's last stretch, above `softThrottle`, takes
    /// `throttleTop` seconds more, so a truck held at full throttle pulls away without the hard
    /// first seconds of acceleration that slide the top crate off the back.
    float pedalIn = 0.4f;
    float softThrottle = 0.7f;
    float throttleTop = 2.f;
    float pedalOut = 0.25f;
    float steer = 0.3f;
    /// Steer at speed: full lock at a standstill, falling linearly by `lockFall` per m/s to `lockAtSpeed`.
    float lockFall = 0.03f;
    float lockAtSpeed = 0.4f;
};

/// Share of full steering lock the devices may ask for at `speed` m/s (either way).
[[nodiscard]] float steerLock(float speed, const Easing& e = {});

/// Polls the keyboard (arrows or WASD, the handbrake key, space unless changed) and the game
/// controller (triggers, left stick, A for the handbrake). The device that changed last drives: each
/// step it eases `control` towards what it holds, over `dt` seconds, at the truck's `speed`. A value
/// written by another driver (on-screen controls, the automation `drive` command, an autopilot) stays
/// exactly as written until a key or a stick moves again.
void pollDrivers(const engine::Input& in, VehicleControl& control, float speed, float dt);

/// Forgets what the devices held (a new player vehicle starts from its own value).
void resetDrivers();

}  // namespace vehicle::detail
