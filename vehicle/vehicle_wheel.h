#pragma once
// VehicleWheel: one wheel of the VehicleController above it. The wheel's object sits at the
// suspension's top mount; the wheel hangs below it (local -Y) by up to the rest length. Its first
// child, if any, is turned and moved to show the wheel where it is (a tyre drawn there).
#include "engine/core/component.h"

namespace vehicle {

class VehicleWheel : public engine::Component {
public:
    /// Metres.
    float radius = 0.45f;
    /// Suspension travel below the mount at rest, metres.
    float suspensionRestLength = 0.35f;
    /// Spring rate per kilogram of chassis (N/m/kg) and damping while compressing and extending.
    float suspensionStiffness = 30.f;
    float dampingCompression = 4.f;
    float dampingRelaxation = 5.f;
    /// Grip: sideways and driving force at most this times the wheel's load.
    float frictionSlip = 1.6f;
    /// How much of the sideways force reaches the chassis as roll (0 none .. 1 all).
    float rollInfluence = 0.1f;
    /// Newtons.
    float maxSuspensionForce = 60000.f;
    /// Turned by the steering.
    bool steer = false;
    /// Driven by the engine.
    bool drive = false;
    /// Locked by the handbrake.
    bool handbrake = false;
};

}  // namespace vehicle
