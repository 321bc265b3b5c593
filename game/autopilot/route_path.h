#pragma once
// RoutePath: a level's route as a polyline measured along the ground, for following it. Distances
// are arc lengths in metres from the first point, measured in x and z only (heights ride along).
// Pure: no engine, no allocation after assign().
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace game::autopilot {

/// A stretch of the route a roadside sign asks to be driven slowly: from `from` metres along the
/// route (the sign) to `to`, at no more than `speed` m/s.
struct SlowStretch {
    float from = 0.f;
    float to = 0.f;
    float speed = 0.f;
};

class RoutePath {
public:
    /// Copies the points; consecutive duplicates are dropped. Fewer than two points, or points so far
    /// apart that the length is not a finite float, make an empty path.
    void assign(std::span<const glm::vec3> points);
    [[nodiscard]] bool empty() const { return points_.size() < 2; }
    [[nodiscard]] float length() const { return cumulative_.empty() ? 0.f : cumulative_.back(); }
    /// Copies the slow stretches the route's signs ask for (kept until the next call).
    void assignSigns(std::span<const SlowStretch> stretches);
    /// The slowest speed the signs ask for at arc length `s`, or +infinity where none does.
    [[nodiscard]] float signedSpeedAt(float s) const;

    /// The point at arc length `s`; beyond either end it carries on straight along the end segment.
    [[nodiscard]] glm::vec3 pointAt(float s) const;
    /// Unit direction in the ground plane (y = 0) of the segment at `s`.
    [[nodiscard]] glm::vec3 directionAt(float s) const;
    /// Turn per metre (1/radius) over `window` metres centred on `s`, always 0 or more.
    [[nodiscard]] float curvatureAt(float s, float window) const;
    /// Arc length of the point of the path nearest `p` (in the ground plane), looking only between
    /// `from` and `to` so that a route which passes near itself is not jumped along.
    [[nodiscard]] float project(const glm::vec3& p, float from, float to) const;
    /// Sideways distance of `p` from the path at `s`, positive to the right of its direction.
    [[nodiscard]] float offsetAt(const glm::vec3& p, float s) const;

private:
    [[nodiscard]] std::size_t segmentAt(float s) const;
    std::vector<glm::vec3> points_;
    std::vector<float> cumulative_;
    std::vector<SlowStretch> signs_;
};

/// The ground-plane right of a ground-plane direction, for the engine's axes (x right, y up, z forward).
[[nodiscard]] inline glm::vec3 rightOf(const glm::vec3& dir) { return {dir.z, 0.f, -dir.x}; }

}  // namespace game::autopilot
