#include "vehicle/drivers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "vehicle/package_state.h"

namespace vehicle::detail {

namespace {

using engine::Key;

VehicleControl fromKeys(const engine::Input& in) {
    VehicleControl c;
    c.throttle = in.key(Key::Up) || in.key(Key::W) ? 1.f : 0.f;
    c.brake = in.key(Key::Down) || in.key(Key::S) ? 1.f : 0.f;
    c.steer = (in.key(Key::Right) || in.key(Key::D) ? 1.f : 0.f) - (in.key(Key::Left) || in.key(Key::A) ? 1.f : 0.f);
    c.handbrake = in.key(Key::Space);
    return c;
}

VehicleControl fromPad(const engine::Input& in) {
    using engine::GamepadAxis;
    auto quantise = [](float v) { return std::round(v * 50.f) / 50.f; };  // ignore stick noise
    VehicleControl c;
    c.throttle = quantise(std::clamp(in.axis(GamepadAxis::TriggerRight), 0.f, 1.f));
    c.brake = quantise(std::clamp(in.axis(GamepadAxis::TriggerLeft), 0.f, 1.f));
    const float x = in.axis(GamepadAxis::LeftX);
    c.steer = std::abs(x) < 0.15f ? 0.f : quantise(std::clamp(x, -1.f, 1.f));
    c.handbrake = in.button(engine::GamepadButton::A);
    return c;
}

}  // namespace

void pollDrivers(const engine::Input& in, VehicleControl& control) {
    PackageState& s = package();
    const VehicleControl keys = fromKeys(in);
    if (keys != s.lastKeys) {
        s.lastKeys = keys;
        control = keys;
    }
    const VehicleControl pad = fromPad(in);
    if (pad != s.lastPad) {
        s.lastPad = pad;
        control = pad;
    }
}

void resetDrivers() {
    if (PackageState* s = packageState()) s->lastKeys = s->lastPad = {};
}

}  // namespace vehicle::detail
