/*
 * Turns raw key and pad readings into a smoothed control value for the player vehicle. Each poll
 * compares both devices with their previous readings to decide who drives, then eases the stored
 * value towards that device's target and writes it out. The last written value is kept in
 * PackageState; finding something else in the control at the next poll reveals another driver, and
 * the devices then stand back until one of them moves.
 */
#include "vehicle/drivers.h"

#include <algorithm>
#include <cmath>

#include "vehicle/package_state.h"

namespace vehicle::detail {

namespace {

using engine::Key;

VehicleControl fromKeys(const engine::Input& in, Key handbrake) {
    VehicleControl c;
    c.throttle = in.key(Key::Up) || in.key(Key::W) ? 1.f : 0.f;
    c.brake = in.key(Key::Down) || in.key(Key::S) ? 1.f : 0.f;
    // Opposite keys held together cancel to 0.
    c.steer = (in.key(Key::Right) || in.key(Key::D) ? 1.f : 0.f) - (in.key(Key::Left) || in.key(Key::A) ? 1.f : 0.f);
    c.handbrake = in.key(handbrake);
    return c;
}

VehicleControl fromPad(const engine::Input& in) {
    using engine::GamepadAxis;
    // Steps of 0.02 turn 0.503 into 0.5, so slight jitter does not count as a moved device in
    // pollDrivers.
    auto quantise = [](float v) { return std::round(v * 50.f) / 50.f; };  // ignore stick noise
    VehicleControl c;
    c.throttle = quantise(std::clamp(in.axis(GamepadAxis::TriggerRight), 0.f, 1.f));
    c.brake = quantise(std::clamp(in.axis(GamepadAxis::TriggerLeft), 0.f, 1.f));
    const float x = in.axis(GamepadAxis::LeftX);
    c.steer = std::abs(x) < 0.15f ? 0.f : quantise(std::clamp(x, -1.f, 1.f));
    c.handbrake = in.button(engine::GamepadButton::A);
    return c;
}

/// `from` moved towards `to` by at most `rise` when it grows in size, `fall` when it shrinks.
float ease(float from, float to, float rise, float fall) {
    // Crossing zero counts as shrinking, so it uses `fall`. The clamp keeps the step from
    // overshooting `to`.
    const bool growing = std::abs(to) > std::abs(from) && (to >= 0.f) == (from >= 0.f);
    const float step = growing ? rise : fall;
    return from + std::clamp(to - from, -step, step);
}

}  // namespace

float steerLock(float speed, const Easing& e) {
    // With the default easing, 10 m/s leaves 0.7 of the lock, and from 20 m/s upwards the floor of
    // 0.4 applies.
    return std::clamp(1.f - e.lockFall * std::abs(speed), e.lockAtSpeed, 1.f);
}

void pollDrivers(const engine::Input& in, VehicleControl& control, float speed, float dt) {
    PackageState& s = package();
    const VehicleControl keys = fromKeys(in, s.handbrakeKey);
    const VehicleControl pad = fromPad(in);
    const bool keysMoved = keys != s.lastKeys, padMoved = pad != s.lastPad;
    s.lastKeys = keys;
    s.lastPad = pad;
    if (keysMoved || padMoved) {
        // Start from where the truck is now, whoever wrote it.
        if (s.driving == Device::None || control != s.written) s.eased = control;
        // If both devices moved since the last poll, the pad wins.
        s.driving = padMoved ? Device::Pad : Device::Keys;
    } else if (s.driving != Device::None && control != s.written) {
        s.driving = Device::None;  // another driver wrote since: its value stands
    }
    if (s.driving == Device::None) return;

    const Easing e;
    VehicleControl target = s.driving == Device::Pad ? pad : keys;
    // Only the target copy is scaled; the stored readings stay raw, so a change of speed is not
    // mistaken for a moved key.
    target.steer *= steerLock(speed, e);
    VehicleControl& c = s.eased;
    // At dt = 1/60 the defaults add about 0.042 per step up to 0.7, then 0.0025 per step, so the
    // last 0.3 takes two seconds.
    const float rise = std::abs(c.throttle) < e.softThrottle ? dt / e.pedalIn : dt * (1.f - e.softThrottle) / e.throttleTop;
    c.throttle = ease(c.throttle, target.throttle, rise, dt / e.pedalOut);
    c.brake = ease(c.brake, target.brake, dt / e.pedalIn, dt / e.pedalOut);
    c.steer = ease(c.steer, target.steer, dt / e.steer, dt / e.steer);
    c.handbrake = target.handbrake;
    control = c;
    // Must equal what was just put in `control`, or the next poll would see another driver and let
    // go.
    s.written = c;
}

// A key still held across the reset counts as moved at the next poll, since the stored readings
// are cleared.
void resetDrivers() {
    if (PackageState* s = packageState()) {
        s->lastKeys = s->lastPad = s->eased = s->written = {};
        s->driving = Device::None;
    }
}

}  // namespace vehicle::detail
