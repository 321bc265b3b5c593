/*
 * Stores a route as points plus the running ground distance at each one, and answers queries by
 * arc length from those two parallel lists. segmentAt finds the segment holding a distance, and
 * pointAt and directionAt build on it; curvatureAt, project and offsetAt work through these. The
 * lists are filled together by assign, and segmentAt needs two points or more, so its callers test
 * empty() first. Signs are held apart from the points and stay when a new route is assigned.
 */
#include "game/autopilot/route_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/constants.hpp>

#include "engine/maths/maths.h"

namespace game::autopilot {

namespace {
float flatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(b.x - a.x, b.z - a.z)); }
float heading(const glm::vec3& dir) { return engine::maths::atan2(dir.x, dir.z); }
}  // namespace

void RoutePath::assign(std::span<const glm::vec3> points) {
    points_.clear();
    cumulative_.clear();
    // Skipping points within a millimetre on the ground gives each kept segment a direction, which
    // directionAt normalizes and project divides by. A point straight above the last one counts as
    // a duplicate too.
    for (const glm::vec3& p : points)
        if (points_.empty() || flatDistance(points_.back(), p) > 1e-3f) points_.push_back(p);
    if (points_.size() < 2) {
        points_.clear();
        return;
    }
    cumulative_.reserve(points_.size());
    cumulative_.push_back(0.f);
    for (std::size_t i = 1; i < points_.size(); ++i)
        cumulative_.push_back(cumulative_.back() + flatDistance(points_[i - 1], points_[i]));
    // Points no float can measure between (set from outside the loader's range) make no route
    // rather than one whose every share is NaN.
    if (!std::isfinite(cumulative_.back())) {
        points_.clear();
        cumulative_.clear();
    }
}

void RoutePath::assignSigns(std::span<const SlowStretch> stretches) {
    signs_.assign(stretches.begin(), stretches.end());
}

float RoutePath::signedSpeedAt(float s) const {
    float v = std::numeric_limits<float>::infinity();
    // Both ends of a stretch belong to it, and a speed of zero or less is ignored rather than read
    // as a stop.
    for (const SlowStretch& k : signs_)
        if (s >= k.from && s <= k.to && k.speed > 0.f) v = std::min(v, k.speed);
    return v;
}

std::size_t RoutePath::segmentAt(float s) const {
    // The segment [i, i+1] holding s; the end segments extend past the ends.
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), s);
    // upper_bound finds the first entry beyond s, so the segment starts one before it. With
    // distances 0, 10, 25: s = 10 gives segment 1, s = -5 is raised to 0, and s = 30 gives 2, cut
    // to 1.
    const std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - cumulative_.begin() - 1, 0));
    return std::min(i, points_.size() - 2);
}

glm::vec3 RoutePath::pointAt(float s) const {
    if (empty()) return glm::vec3(0.f);
    const std::size_t i = segmentAt(s);
    const float len = cumulative_[i + 1] - cumulative_[i];
    // t is left unclamped so that points beyond the ends extrapolate: on a last segment from 10 to
    // 25, s = 40 gives t = 2.
    const float t = (s - cumulative_[i]) / len;
    return points_[i] + (points_[i + 1] - points_[i]) * t;
}

glm::vec3 RoutePath::directionAt(float s) const {
    if (empty()) return {0.f, 0.f, 1.f};
    const std::size_t i = segmentAt(s);
    glm::vec3 d = points_[i + 1] - points_[i];
    d.y = 0.f;
    return glm::normalize(d);
}

float RoutePath::curvatureAt(float s, float window) const {
    if (empty() || window <= 0.f) return 0.f;
    // The chord directions either side of s: a polyline's corner spreads over the window.
    const glm::vec3 a = pointAt(s - window * 0.5f), m = pointAt(s), b = pointAt(s + window * 0.5f);
    const glm::vec3 d1 = m - a, d2 = b - m;
    // Where the route folds back, a chord can shrink to almost nothing and has no usable heading.
    if (glm::length(glm::vec2(d1.x, d1.z)) < 1e-4f || glm::length(glm::vec2(d2.x, d2.z)) < 1e-4f) return 0.f;
    // Headings jump at half a turn, so the difference is wrapped: 170 to -170 degrees gives -340,
    // which becomes 20.
    float turn = heading(d2) - heading(d1);
    while (turn > glm::pi<float>()) turn -= 2.f * glm::pi<float>();
    while (turn < -glm::pi<float>()) turn += 2.f * glm::pi<float>();
    // The two chords' midpoints lie about half a window apart, hence the divisor. A right-angle
    // corner seen with a window of 8 gives 1.57 / 4, about 0.39 per metre.
    return std::abs(turn) / (window * 0.5f);
}

float RoutePath::project(const glm::vec3& p, float from, float to) const {
    if (empty()) return 0.f;
    from = std::max(from, 0.f);
    to = std::min(to, length());
    float best = from, bestDistance = 1e30f;
    for (std::size_t i = segmentAt(from); i + 1 < points_.size() && cumulative_[i] <= to; ++i) {
        const glm::vec2 a(points_[i].x, points_[i].z), b(points_[i + 1].x, points_[i + 1].z), q(p.x, p.z);
        const glm::vec2 ab = b - a;
        const float t = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
        const float d = glm::length(a + ab * t - q);
        // The first and last segments scanned may reach outside the window, so the answer is held
        // inside it.
        const float s = std::clamp(cumulative_[i] + t * (cumulative_[i + 1] - cumulative_[i]), from, to);
        // On a tie the earlier segment wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    // Past the last point the path carries on straight, so progress does too.
    if (to >= length()) {
        const glm::vec3 dir = directionAt(length());
        const float beyond = glm::dot(p - points_.back(), dir);
        // The overshoot counts only if the straight extension is at least as near as the best
        // segment, give or take a millimetre.
        if (beyond > 0.f && std::abs(glm::dot(p - points_.back(), rightOf(dir))) <= bestDistance + 1e-3f)
            return length() + beyond;
    }
    return best;
}

float RoutePath::offsetAt(const glm::vec3& p, float s) const {
    return glm::dot(p - pointAt(s), rightOf(directionAt(s)));
}

}  // namespace game::autopilot
