// The autopilot's route geometry and driving decisions, as pure functions of what the truck senses.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "game/autopilot/pilot.h"
#include "game/autopilot/route_path.h"

using game::autopilot::Pilot;
using game::autopilot::RoutePath;
using game::autopilot::Sense;

namespace {

// Builds small routes and sensed states by hand and checks the route geometry and the pilot's
// answers without running a simulation. RoutePath turns points into distances, curvature and
// signed speeds; Pilot reads these together with a Sense and returns steering, throttle and brake.
// A Pilot keeps state between calls, so each test calls reset first, resume where it starts
// further along, and then decide in steps of 0.02 s where time matters. The sensed truck does not
// move in response, so changes over time come from the pilot alone. Forward is +z and right is +x.
RoutePath straight(float length) {
    RoutePath p;
    const std::vector<glm::vec3> pts{{0, 0, 0}, {0, 0, length}};
    p.assign(pts);
    return p;
}

/// A straight run of `lead` metres along +z, then a quarter circle of `radius` to the right.
RoutePath leadIntoCurve(float lead, float radius) {
    std::vector<glm::vec3> pts{{0, 0, 0}};
    for (int i = 0; i <= 30; ++i) {
        // Steps of 3 degrees around a centre at (radius, lead). The first, at angle 0, is (0,
        // lead), where the straight ends, and the last is (radius, lead + radius).
        const float a = glm::half_pi<float>() * static_cast<float>(i) / 30.f;
        pts.push_back({radius - radius * std::cos(a), 0.f, lead + radius * std::sin(a)});
    }
    RoutePath p;
    p.assign(pts);
    return p;
}

// The other fields keep their defaults; tests that need ground samples or crate slip set them on
// the result.
Sense at(glm::vec3 position, glm::vec3 forward, float speed) {
    Sense s;
    s.position = position;
    s.forward = forward;
    s.speed = speed;
    return s;
}

TEST(RoutePath, MeasuresAlongTheGroundAndCarriesOnPastItsEnds) {
    RoutePath p;
    const std::vector<glm::vec3> pts{{0, 0, 0}, {0, 0, 0}, {0, 3, 10}, {10, 3, 10}};
    p.assign(pts);
    // The leg that climbs 3 m counts as 10 and not about 10.44, and the leg along x adds another
    // 10.
    EXPECT_FLOAT_EQ(p.length(), 20.f) << "heights ride along; the duplicate point is dropped";
    // Half of the first leg, so half of its 3 m climb.
    EXPECT_NEAR(p.pointAt(5.f).y, 1.5f, 1e-5);
    EXPECT_NEAR(p.pointAt(25.f).x, 15.f, 1e-4) << "past the end, straight on";
    EXPECT_NEAR(p.pointAt(-4.f).z, -4.f, 1e-4) << "before the start, straight back";
    EXPECT_NEAR(p.directionAt(15.f).x, 1.f, 1e-5);
    EXPECT_NEAR(p.offsetAt({2, 0, 5}, 5.f), 2.f, 1e-4) << "right of a route heading +z is +x";
    EXPECT_TRUE(RoutePath().empty());
}

TEST(RoutePath, PointsNoFloatCanMeasureBetweenMakeNoRoute) {
    // Just under the largest float, so the coordinates are finite and only the arithmetic between
    // them overflows.
    const float huge = 3.4e38f;
    const std::vector<std::vector<glm::vec3>> cases = {
        {{0, 0, 0}, {huge, 0, 0}, {-huge, 0, 0}},  // the sum of the legs overflows
        {{0, 0, 0}, {huge, 0, huge}},               // one leg's length overflows
        {{0, 0, 0}, {1e30f, 0, 0}},                 // its square does
    };
    for (const auto& pts : cases) {
        RoutePath p;
        p.assign(pts);
        EXPECT_TRUE(p.empty()) << pts[1].x;
        EXPECT_EQ(p.length(), 0.f);
    }
    RoutePath far;
    const std::vector<glm::vec3> kilometres{{-1e6f, 0, 0}, {1e6f, 0, 0}};
    far.assign(kilometres);
    EXPECT_FLOAT_EQ(far.length(), 2e6f) << "the loader's widest coordinates still measure";
}

TEST(RoutePath, CurvatureIsOneOverTheRadius) {
    // The arc starts at 20 m and is about 39 m long, so 10 m lies on the straight and 35 m well
    // inside the curve, both clear of the join. The arc is made of short chords, hence a tolerance
    // of a tenth of the expected 0.04.
    const RoutePath p = leadIntoCurve(20.f, 25.f);
    EXPECT_NEAR(p.curvatureAt(10.f, 6.f), 0.f, 1e-4);
    EXPECT_NEAR(p.curvatureAt(35.f, 6.f), 1.f / 25.f, 0.004);
}

TEST(RoutePath, ProjectionStaysInsideItsWindow) {
    // A hairpin: the return leg passes 4 m from the outward one.
    RoutePath p;
    const std::vector<glm::vec3> pts{{0, 0, 0}, {0, 0, 50}, {4, 0, 50}, {4, 0, 0}};
    p.assign(pts);
    // The point is 3 m from the outward leg and 1 m from the return leg. The window from 0 to 40 m
    // has to win over distance, or progress would jump from 20 to 84.
    EXPECT_NEAR(p.project({3, 0, 20}, 0.f, 40.f), 20.f, 1e-3) << "the outward leg, not the nearer return leg";
    // 50 m out, 4 m across and 30 m back make 84.
    EXPECT_NEAR(p.project({3, 0, 20}, 60.f, 104.f), 84.f, 1e-3);
    // The route is 104 m long and the point lies 6 m beyond its end, so the result goes past the
    // window's upper bound to 110.
    EXPECT_NEAR(p.project({4, 0, -6}, 90.f, 104.f), 110.f, 1e-3) << "past the end progress goes on";
}

TEST(RoutePath, SignsAskForTheSlowestOfTheStretchesThatHoldAPoint) {
    RoutePath p = straight(200.f);
    // The first two stretches overlap from 70 to 80 m, where the lower speed of 3 wins. Both ends
    // of a stretch belong to it: 50 and 80 give 3, while 49.9 gives no limit.
    const std::vector<game::autopilot::SlowStretch> signs{{50.f, 80.f, 3.f}, {70.f, 120.f, 5.f}, {150.f, 160.f, 0.f}};
    p.assignSigns(signs);
    const float none = std::numeric_limits<float>::infinity();
    const struct {
        float s, speed;
    } cases[] = {{49.9f, none}, {50.f, 3.f}, {75.f, 3.f}, {80.f, 3.f}, {100.f, 5.f}, {120.f, 5.f}, {121.f, none},
                 {155.f, none} /* a stretch asking for no speed at all asks for nothing */};
    for (const auto& c : cases) EXPECT_EQ(p.signedSpeedAt(c.s), c.speed) << "at " << c.s << " m";
    p.assignSigns({});
    EXPECT_EQ(p.signedSpeedAt(75.f), none) << "assigning again replaces the signs";
}

TEST(Pilot, TheCarefulObeyASlowDownSignAndTheHurriedPassItBy) {
    RoutePath signed_ = straight(300.f);
    const std::vector<game::autopilot::SlowStretch> signs{{100.f, 140.f, 3.f}};
    signed_.assignSigns(signs);
    const RoutePath plain = straight(300.f);
    float before = 0.f;
    // The values run from careful to careless, and each limit has to be strictly above the one
    // before. At 0.5 and 0 the sign has no effect, so there the plain road limit itself must rise
    // as care falls.
    for (float care : {1.f, 0.75f, 0.5f, 0.f}) {
        SCOPED_TRACE(care);
        Pilot pilot;
        pilot.reset(care, {});
        EXPECT_EQ(pilot.roadLimit(signed_, 90.f), pilot.roadLimit(plain, 90.f)) << "before the sign nothing changes";
        const float at = pilot.roadLimit(signed_, 120.f);
        EXPECT_GE(at, 3.f);
        EXPECT_GT(at, before) << "the less careful, the less the sign slows";
        before = at;
        if (care == 1.f) {
            EXPECT_FLOAT_EQ(at, 3.f) << "a careful driver keeps to what the sign asks";
        }
        if (care <= 0.5f) {
            EXPECT_EQ(at, pilot.roadLimit(plain, 120.f)) << "a driver in a hurry, or careless, passes it by";
        }
    }
    // Careful, the plan brakes ahead of the sign and keeps to its speed past it.
    for (const auto& [where, most] : {std::pair{90.f, 6.f}, std::pair{110.f, 3.f}}) {
        Pilot gentle;
        gentle.reset(1.f, {});
        // Progress is set to where the truck is said to be, so that the plan looks at the road
        // around the sign and not at the start of the route.
        gentle.resume(where);
        (void)gentle.decide(signed_, at({0, 0, where}, {0, 0, 1}, 3.f), 0.02f);
        // At 90 m, 10 m before the sign, the plan must already be down to 6 or less; at 110 m,
        // inside the stretch, to the 3 it asks for.
        EXPECT_LE(gentle.plannedSpeed(), most) << "at " << where << " m";
    }
}

TEST(Pilot, SteersBackOntoTheRouteAndDrivesOn) {
    const RoutePath p = straight(200.f);
    struct Case {
        float x;
        // Positive steer turns towards +x, so a truck at x = -2 needs a positive value and one at
        // x = 2 a negative value. Zero stands for no steering at all.
        float steerSign;
    } cases[] = {{-2.f, 1.f}, {2.f, -1.f}, {0.f, 0.f}};
    for (const Case& c : cases) {
        Pilot pilot;
        pilot.reset(1.f, {});
        vehicle::VehicleControl out{};
        // Twenty steps are 0.4 s with the truck held in place, which gives the steering time to
        // build up. Only the last decision is checked.
        for (int i = 0; i < 20; ++i) out = pilot.decide(p, at({c.x, 0, 10}, {0, 0, 1}, 3.f), 0.02f);
        if (c.steerSign == 0.f)
            EXPECT_NEAR(out.steer, 0.f, 1e-4);
        else
            EXPECT_GT(out.steer * c.steerSign, 0.05f) << "at x = " << c.x;
        EXPECT_GT(out.throttle, 0.f);
        EXPECT_EQ(out.brake, 0.f);
    }
}

TEST(Pilot, SlowsForCurvesAndBumpsMoreTheMoreCareful) {
    // The curve runs from 30 m to about 53.6 m along the route, so the 40 m used below is inside
    // it.
    const RoutePath curve = leadIntoCurve(30.f, 15.f);
    const RoutePath flat = straight(200.f);
    Pilot gentle, hasty;
    gentle.reset(1.f, {});
    hasty.reset(0.3f, {});
    EXPECT_LT(gentle.roadLimit(curve, 40.f), gentle.roadLimit(flat, 40.f));
    EXPECT_LT(gentle.roadLimit(curve, 40.f), hasty.roadLimit(curve, 40.f));

    Sense sense = at({0, 0, 0}, {0, 0, 1}, 5.f);
    sense.groundValid = true;
    sense.ground.fill(0.f);
    // A very high limit stands for no limit, so the test asks only for a value far above any
    // driving speed here.
    EXPECT_GT(gentle.groundLimit(sense), 100.f) << "flat ground sets no limit";
    sense.ground[3] = 0.3f;  // a bump across the road 8.5 m ahead
    EXPECT_LT(gentle.groundLimit(sense), 8.f);
    EXPECT_LT(gentle.groundLimit(sense), hasty.groundLimit(sense));
    // Before the curve the plan is already down to what the curve allows, with room to brake.
    gentle.resume(20.f);
    (void)gentle.decide(curve, at({0, 0, 20}, {0, 0, 1}, 8.f), 0.02f);
    // The truck is still 10 m before the curve and doing 8 m/s, so a plan below 8 means it slows
    // before the bend and not in it.
    EXPECT_LT(gentle.plannedSpeed(), 8.f);
}

TEST(Pilot, SlidingCratesSlowTheCarefulDriverButNotTheCareless) {
    const RoutePath p = straight(500.f);
    for (const float care : {1.f, 0.f}) {
        // Both pilots get the same care and the same place on the road, so the sliding crates are
        // the only difference between their plans.
        Pilot calm, shaken;
        calm.reset(care, {});
        shaken.reset(care, {});
        // A hundred steps are 2 s, enough for the slip to work its way into the planned speed.
        for (int i = 0; i < 100; ++i) {
            Sense s = at({0, 0, 20}, {0, 0, 1}, 6.f);
            (void)calm.decide(p, s, 0.02f);
            // Set only after the calm pilot has decided, so one Sense can serve both.
            s.crateSlip = 1.f;
            (void)shaken.decide(p, s, 0.02f);
        }
        // The careful driver has to give up more than 30 percent of the planned speed, while the
        // careless one must plan exactly the same with and without slip.
        if (care > 0.f)
            EXPECT_LT(shaken.plannedSpeed(), 0.7f * calm.plannedSpeed());
        else
            EXPECT_EQ(shaken.plannedSpeed(), calm.plannedSpeed());
    }
}

TEST(Pilot, CarelessIsFlatOutAndSwerving) {
    const RoutePath p = straight(500.f);
    Pilot pilot;
    pilot.reset(0.f, {});
    float left = 0.f, right = 0.f;
    // Six seconds take in swings to both sides. The truck stays on the line and points along it,
    // so there is no error to correct and the steering seen is the weave itself.
    for (int i = 0; i < 300; ++i) {
        const auto out = pilot.decide(p, at({0, 0, 10}, {0, 0, 1}, 10.f), 0.02f);
        // Checked in each step, because a single lift of the throttle or touch of the brake would
        // break the rule.
        EXPECT_EQ(out.throttle, 1.f);
        EXPECT_EQ(out.brake, 0.f);
        left = std::min(left, out.steer);
        right = std::max(right, out.steer);
    }
    EXPECT_LT(left, -0.45f) << "half the lock each way";
    EXPECT_GT(right, 0.45f);
}

TEST(Pilot, EachWeavePhaseSwingsItsOwnWay) {
    const RoutePath p = straight(500.f);
    game::autopilot::Truck early, late;
    late.weavePhase = 0.5f;  // half a swing on: the other way first
    Pilot a, b;
    a.reset(0.f, early);
    b.reset(0.f, late);
    float sa = 0.f, sb = 0.f;
    // Both are compared after the same 0.8 s, when the early one is steering right and the late
    // one, half a swing apart, left.
    for (int i = 0; i < 40; ++i) {
        sa = a.decide(p, at({0, 0, 10}, {0, 0, 1}, 10.f), 0.02f).steer;
        sb = b.decide(p, at({0, 0, 10}, {0, 0, 1}, 10.f), 0.02f).steer;
    }
    EXPECT_GT(sa, 0.2f);
    EXPECT_LT(sb, -0.2f);
}

TEST(Pilot, AWildWeaveLinesUpForARampAndWeavesAgainOnTop) {
    const RoutePath p = straight(500.f);
    struct Case {
        const char* what;
        float care, truckHeight, groundAhead;
        float least, most;  // the widest steer it reaches, of full lock
    };
    // What counts is the rise from the truck to the farthest ground sample. 0.3 m leaves the weave
    // alone and 1.6 m stops it, but 1.6 seen from a height of 1.6 is no rise, and the way down is
    // negative. At care 0.25 the smaller weave goes on even before the ramp.
    const Case cases[] = {
        {"flat road", 0.f, 0.f, 0.f, 0.45f, 1.f},
        {"a bump ahead", 0.f, 0.f, 0.3f, 0.45f, 1.f},
        {"a ramp up ahead", 0.f, 0.f, 1.6f, 0.f, 0.01f},
        {"on top of it", 0.f, 1.6f, 1.6f, 0.45f, 1.f},
        {"the ramp down", 0.f, 1.6f, 0.f, 0.45f, 1.f},
        {"a small weave, ramp ahead", 0.25f, 0.f, 1.6f, 0.2f, 0.35f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pilot pilot;
        pilot.reset(c.care, {});
        Sense s = at({0, c.truckHeight, 10}, {0, 0, 1}, 10.f);
        s.groundValid = true;
        // The rest of the ground is level with the truck, so the last sample is the only step the
        // pilot can see.
        s.ground.fill(c.truckHeight);
        s.ground.back() = c.groundAhead;  // only the farthest sample sees it
        float widest = 0.f;
        // The widest steer over 2 s is taken because a single step could catch the weave as it
        // crosses the middle.
        for (int i = 0; i < 100; ++i) widest = std::max(widest, std::abs(pilot.decide(p, s, 0.02f).steer));
        EXPECT_GE(widest, c.least);
        EXPECT_LE(widest, c.most);
    }
}

TEST(Pilot, StopsPastTheGoalAndBacksOffWhenWedged) {
    const RoutePath p = straight(50.f);
    Pilot pilot;
    pilot.reset(1.f, {});
    // The route is 50 m long, so progress starts 10 m past the goal, and the truck is then sensed
    // at 65 m, further on still.
    pilot.resume(60.f);
    vehicle::VehicleControl out{};
    for (int i = 0; i < 10; ++i) out = pilot.decide(p, at({0, 0, 65}, {0, 0, 1}, 0.f), 0.02f);
    // The full brake is held although the truck already stands still.
    EXPECT_EQ(out.brake, 1.f);

    Pilot wedged;
    wedged.reset(1.f, {});
    bool reversed = false;
    // Two hundred steps are 4 s, longer than the three it takes to give up. The sensed speed stays
    // 0 at 5 m along the route, far from the goal, so the pilot keeps asking for throttle and sees
    // no movement. One negative throttle on the way is enough.
    for (int i = 0; i < 200; ++i)
        reversed = reversed || wedged.decide(p, at({0, 0, 5}, {0, 0, 1}, 0.f), 0.02f).throttle < 0.f;
    EXPECT_TRUE(reversed) << "three seconds with the throttle on and no movement";
}

}  // namespace
