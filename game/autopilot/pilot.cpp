#include "game/autopilot/pilot.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/maths/maths.h"

namespace game::autopilot {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kSwerveHz = 0.35f;  // slow enough to build up a full swing each way
// Ground ahead this far above the truck is a ramp up (a bump is far lower). A weave wider than
// kWildWeave would miss the ramp altogether, so even that driver lines up for it and only weaves
// again once on top; a smaller weave gets onto the ramp anyway and is kept.
constexpr float kRampRise = 0.5f;   // m
constexpr float kWildWeave = 0.3f;  // of full lock
// A slow-down sign is obeyed by a careful driver and read as faster the less careful one is: at
// care c it asks for this much more than it says, times (1 - c) / c. At care 0.75 a 3 m/s sign means
// 11 m/s; at 0.5, 27 m/s, which is no sign at all to a driver in a hurry.
constexpr float kSignSlack = 24.f;  // m/s

float lerp(float a, float b, float t) { return a + (b - a) * t; }
/// From `a` at care 0 to `b` at care 1 in equal ratios: the careless end spans a wide range.
float ratio(float a, float b, float t) { return a * engine::maths::pow(b / a, t); }

float approach(float from, float to, float maxChange) {
    return from + std::clamp(to - from, -maxChange, maxChange);
}

// What each level of care means, in units a driver would recognise.
struct Style {
    float topSpeed;       // m/s on a straight, flat road
    float lateral;        // m/s² of cornering the plan allows
    float deceleration;   // m/s² the plan brakes with ahead of a slow stretch
    float lift;           // fraction of g the ground may throw the load upward
    float slipLimit;      // m/s of crate slide before the plan slows down
    float pedalRate;      // pedal travel per second
    float throttleMax, brakeMax;
    float swerve;         // steering added as a weave, 0..1 of full lock
    float endSpeed;       // m/s through the drop-off
};

Style styleFor(float care, float truckTop) {
    Style s;
    s.topSpeed = lerp(truckTop + 5.f, 9.f, care);
    s.lateral = ratio(60.f, 1.5f, care);
    s.deceleration = lerp(7.f, 1.3f, care);
    s.lift = ratio(50.f, 0.3f, care);
    s.slipLimit = care > 0.f ? 0.25f / care : 1e9f;
    s.pedalRate = ratio(60.f, 1.2f, care);
    s.throttleMax = lerp(1.f, 0.6f, care);
    s.brakeMax = lerp(1.f, 0.45f, care);
    // Half the lock each way: a full weave would scrub off the speed that makes it careless.
    s.swerve = 0.5f * (1.f - care) * (1.f - care);
    s.endSpeed = lerp(truckTop, 3.f, care);
    return s;
}

bool rampAhead(const Sense& sense) {
    if (!sense.groundValid) return false;
    for (float g : sense.ground)
        if (!std::isnan(g) && g > sense.position.y + kRampRise) return true;
    return false;
}

}  // namespace

void Pilot::reset(float care, const Truck& truck) {
    *this = Pilot{};
    care_ = std::clamp(care, 0.f, 1.f);
    truck_ = truck;
}

float Pilot::roadLimit(const RoutePath& path, float s) const {
    const Style st = styleFor(care_, truck_.topSpeed);
    float v = st.topSpeed;
    if (s >= path.length()) v = std::min(v, st.endSpeed);
    const float k = path.curvatureAt(s, 6.f);
    if (k > 1e-4f) v = std::min(v, std::sqrt(st.lateral / k));
    const float sign = path.signedSpeedAt(s);
    if (sign < v && care_ > 0.f) v = std::min(v, sign + kSignSlack * (1.f - care_) / care_);
    return v;
}

float Pilot::groundLimit(const Sense& sense) const {
    if (!sense.groundValid) return 1e9f;
    const Style st = styleFor(care_, truck_.topSpeed);
    float limit = 1e9f;
    for (int i = 0; i + 2 < kGroundSamples; ++i) {
        const float a = sense.ground[static_cast<std::size_t>(i)], b = sense.ground[static_cast<std::size_t>(i + 1)],
                    c = sense.ground[static_cast<std::size_t>(i + 2)];
        if (std::isnan(a) || std::isnan(b) || std::isnan(c)) continue;
        const float dg = std::abs((c - b) - (b - a)) / kGroundSpacing;
        if (dg < 0.01f) continue;
        const float atBump = std::sqrt(st.lift * kGravity * kGroundSpacing / dg);
        // There is still road to slow down on before the bump.
        const float distance = kGroundFirst + kGroundSpacing * static_cast<float>(i + 1);
        limit = std::min(limit, std::sqrt(atBump * atBump + 2.f * st.deceleration * distance));
    }
    return limit;
}

vehicle::VehicleControl Pilot::decide(const RoutePath& path, const Sense& sense, float dt) {
    vehicle::VehicleControl out;
    if (path.empty()) {
        out.brake = 1.f;
        return out;
    }
    const Style st = styleFor(care_, truck_.topSpeed);
    clock_ += dt;
    progress_ = path.project(sense.position, progress_ - 3.f, progress_ + 12.f);
    const float speed = sense.speed;

    // Steering: pure pursuit of a point ahead on the route.
    const float lookAhead = std::clamp(3.5f + 0.6f * std::abs(speed), 5.f, 18.f);
    const glm::vec3 target = path.pointAt(progress_ + lookAhead);
    glm::vec3 fwd(sense.forward.x, 0.f, sense.forward.z);
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0.f, 0.f, 1.f);
    const glm::vec3 to = target - sense.position;
    const float alpha = engine::maths::atan2(glm::dot(to, rightOf(fwd)), glm::dot(to, fwd));
    const float wheelAngle = engine::maths::atan(2.f * truck_.wheelBase * engine::maths::sin(alpha) / lookAhead);
    float steer = glm::degrees(wheelAngle) / truck_.maxSteerDegrees;
    const float weave = st.swerve > kWildWeave && rampAhead(sense) ? 0.f : st.swerve;
    steer += weave * engine::maths::sin(clock_ * 2.f * glm::pi<float>() * kSwerveHz + truck_.weavePhase * 2.f * glm::pi<float>());
    steer = std::clamp(steer, -1.f, 1.f);

    // Speed plan: the slowest of what lies ahead, with room to brake for it.
    float planned = roadLimit(path, progress_);
    const float horizon = 10.f + speed * speed / (2.f * st.deceleration);
    for (float d = 2.f; d <= horizon; d += 2.f)
        planned = std::min(planned, std::sqrt(engine::maths::pow(roadLimit(path, progress_ + d), 2.f) + 2.f * st.deceleration * d));
    planned = std::min(planned, groundLimit(sense));

    // The crates: a slide means the driving so far was too much for them.
    if (sense.crateSlip > st.slipLimit)
        caution_ = std::max(0.3f, caution_ - 1.5f * (sense.crateSlip - st.slipLimit) * dt);
    else
        caution_ = std::min(1.f, caution_ + 0.08f * dt);
    planned *= caution_;
    // Well past the goal: stop.
    if (progress_ > path.length() + 12.f) planned = 0.f;
    planned_ = planned;

    float throttle = 0.f, brake = 0.f;
    const float error = planned - speed;
    if (error > -0.3f) throttle = std::clamp(0.3f * error + 0.2f, 0.f, st.throttleMax);
    if (error < -0.8f) brake = std::clamp(-0.25f * error, 0.f, st.brakeMax);
    if (planned <= 0.f && std::abs(speed) < 0.5f) brake = 1.f;

    // Wedged against something: back off and try again, as a player would.
    if (reversing_ > 0.f) {
        reversing_ -= dt;
        throttle = -0.7f;
        brake = 0.f;
        steer = -steer;
    } else if (throttle > 0.3f && std::abs(speed) < 0.4f && planned > 1.f) {
        stuck_ += dt;
        if (stuck_ > 2.5f) {
            stuck_ = 0.f;
            reversing_ = 1.5f;
        }
    } else {
        stuck_ = 0.f;
    }

    const float rate = st.pedalRate * dt;
    throttle_ = throttle < 0.f ? throttle : approach(throttle_, throttle, rate);
    brake_ = brake >= 1.f ? brake : approach(brake_, brake, rate);
    steer_ = approach(steer_, steer, std::max(rate, 3.f * dt));
    out.throttle = throttle_;
    out.brake = brake_;
    out.steer = steer_;
    return out;
}

}  // namespace game::autopilot
