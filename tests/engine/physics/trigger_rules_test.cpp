// Trigger rules, one scripted scene per row: what enters and leaves, and who is told.
#include <algorithm>
#include <functional>

#include "tests/engine/physics/physics_fixture.h"

namespace physicstest {
namespace {

using Strings = std::vector<std::string>;

// The script builds and runs its own scene. What it leaves in the journal must equal expected in
// order and in number, so a script that checks and clears the journal itself expects an empty
// list.
struct Case {
    const char* name;
    std::function<void(PhysicsScene&)> script;
    Strings expected;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing row by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Top face at y = 0: centre -0.5 plus half of the height 1. It has no body, so it stays static.
void ground(PhysicsScene& t) { t.box(t.object("Ground", {0, -0.5f, 0}), {50, 1, 50}); }

// At the default position the zone spans y 0 to 2, so a crate resting on the ground is still
// inside. It is recorded here, so rows list its side of each pair without asking.
engine::SceneObject* zone(PhysicsScene& t, glm::vec3 at = {0, 1, 0}) {
    engine::SceneObject* z = t.object("Zone", at);
    t.box(z, {2, 2, 2}, true);
    t.record(z);
    return z;
}

/// Checks the hooks reported so far against `want`, in any order, and forgets them.
void takeInAnyOrder(PhysicsScene& t, Strings want) {
    Strings got = t.journal;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // Cleared so that the next check, and the final comparison with expected, see only later
    // hooks.
    t.journal.clear();
}

// The count is the total since the scene began, not a number of further steps. Time must be
// running: at time scale 0 no step is made and the loop would not end.
void stepsUntil(PhysicsScene& t, std::uint64_t steps) {
    while (t.physics.stepCount() < steps) t.engine.frame();
}

const Case kCases[] = {
    {"InitialOverlapEntersOnFirstStep",
     [](PhysicsScene& t) {
         ground(t);
         zone(t);
         t.record(t.crate("Crate", {0, 1, 0}));
         t.frames(1);  // 1/60 s of game time: no step yet, so nothing may be reported
         EXPECT_EQ(t.physics.stepCount(), 0u);
         EXPECT_TRUE(t.journal.empty());
         stepsUntil(t, 1);
     },
     {"Zone.enter(Crate)", "Crate.enter(Zone)"}},
    {"BounceOutAndBackIn",
     [](PhysicsScene& t) {
         ground(t);
         zone(t);
         auto* c = t.crate("Crate", {0, 1, 0});
         t.record(c);
         // Fast enough to leave through the top: with gravity near 9.81 the centre peaks around 1
         // + 36 / 19.6 = 2.8, so the crate's underside, 0.25 lower, clears the zone's top at 2
         // before it falls back in.
         c->getComponent<engine::physics::Rigidbody>()->setVelocity({0, 6, 0});
         t.frames(150);
     },
     {"Zone.enter(Crate)", "Crate.enter(Zone)", "Zone.exit(Crate)", "Crate.exit(Zone)", "Zone.enter(Crate)",
      "Crate.enter(Zone)"}},
    {"DestroyInsideReportsNoExit",
     [](PhysicsScene& t) {
         ground(t);
         zone(t);
         auto* c = t.crate("Crate", {0, 1, 0});
         stepsUntil(t, 1);
         t.engine.world().destroy(c);
         // Time for a late exit to show up; the crate itself is not recorded, so only the zone's
         // side is expected.
         t.frames(30);
     },
     {"Zone.enter(Crate)"}},
    {"DeactivateInsideReportsNoExitAndReactivatingEntersAgain",
     [](PhysicsScene& t) {
         ground(t);
         zone(t);
         auto* c = t.crate("Crate", {0, 1, 0});
         stepsUntil(t, 1);
         c->setActive(false);
         t.frames(30);
         // The earlier overlap was dropped without an exit, so the same pair counts as new and
         // enters a second time.
         c->setActive(true);
         t.frames(5);
     },
     {"Zone.enter(Crate)", "Zone.enter(Crate)"}},
    {"CollidersOfOneBodyNeverReportEachOther",
     [](PhysicsScene& t) {
         ground(t);
         auto* truck = t.object("Truck", {0, 1, 0});
         t.body(truck, 500);
         // Bed and BedZone have no body of their own and belong to the truck's. The bed also lands
         // first and holds the zone above the ground, which would otherwise enter it.
         t.box(t.object("Bed", {0, 1, 0}, truck), {2, 0.2f, 3});
         auto* bedZone = t.object("BedZone", {0, 1.6f, 0}, truck);
         t.box(bedZone, {2, 1, 3}, true);
         t.record(bedZone);
         t.record(truck);
         t.frames(60);
     },
     {}},
    {"TriggerOnABodyAlsoTellsTheBodyObject",
     [](PhysicsScene& t) {
         ground(t);
         auto* truck = t.object("Truck", {0, 1, 0});
         t.body(truck, 500);
         t.box(t.object("Bed", {0, 1, 0}, truck), {2, 0.2f, 3});
         auto* bedZone = t.object("BedZone", {0, 1.6f, 0}, truck);
         t.box(bedZone, {2, 1, 3}, true);
         t.record(bedZone);
         // The truck has no collider itself, yet hears of the crate through its child's trigger.
         // The crate is told of BedZone only, not of the truck.
         t.record(truck);
         t.record(t.crate("Crate", {0, 1.6f, 0}));
         stepsUntil(t, 1);
     },
     {"BedZone.enter(Crate)", "Crate.enter(BedZone)", "Truck.enter(Crate)"}},
    {"TwoStaticCollidersNeverMeet",
     [](PhysicsScene& t) {
         zone(t);
         // Well inside the zone, but neither object has a body, so the overlap is not reported.
         auto* wall = t.object("Wall", {0, 1, 0});
         t.box(wall, {1, 1, 1});
         t.record(wall);
         t.frames(30);
     },
     {}},
    {"KinematicBodyMovedInEntersAndMovedOutExits",
     [](PhysicsScene& t) {
         zone(t);
         auto* door = t.object("Door", {5, 1, 0});
         t.body(door, 1, true);
         t.box(door, {1, 1, 1});
         // Steps run while the door, x 4.5 to 5.5, is still clear of the zone, which ends at x =
         // 1.
         t.frames(10);
         door->transform().setPosition({0, 1, 0});
         t.frames(5);
         door->transform().setPosition({5, 1, 0});
         t.frames(5);
     },
     {"Zone.enter(Door)", "Zone.exit(Door)"}},
    {"TimeScaleZeroRunsNoStepAndReportsNothing",
     [](PhysicsScene& t) {
         ground(t);
         zone(t);
         t.crate("Crate", {0, 1, 0});
         engine::setTimeScale(0.f);
         t.frames(60);
         EXPECT_EQ(t.physics.stepCount(), 0u);
         EXPECT_TRUE(t.journal.empty());
         EXPECT_EQ(t.engine.clock().frameCount, 60);  // frames go on
         // Needed for the last three frames to reach a step. The checks above are EXPECTs, so a
         // failure there still gets here.
         engine::setTimeScale(1.f);
         t.frames(3);
     },
     {"Zone.enter(Crate)"}},
    // Two trigger volumes that overlap each see the other: the pair is still reported once, to both
    // sides, whichever speaks for it (the lower handle, which depends on what the process made before).
    {"TwoOverlappingTriggersReportThePairOnce",
     [](PhysicsScene& t) {
         zone(t);
         auto* door = t.object("Door", {5, 1, 0});
         t.body(door, 1, true);
         t.box(door, {1, 1, 1}, true);
         t.record(door);
         t.frames(10);
         door->transform().setPosition({0, 1, 0});
         t.frames(5);
         takeInAnyOrder(t, {"Zone.enter(Door)", "Door.enter(Zone)"});
         door->transform().setPosition({5, 1, 0});
         t.frames(5);
         takeInAnyOrder(t, {"Zone.exit(Door)", "Door.exit(Zone)"});
     },
     {}},
    {"ATriggerOnAFallingBodyInsideAZoneReportsThePairOnce",
     [](PhysicsScene& t) {
         ground(t);
         zone(t, {0, 1, 0});
         auto* crate = t.crate("Crate", {0, 4, 0});
         auto* sensor = t.object("Sensor", {0, 4.6f, 0}, crate);  // above the crate: it never meets the ground
         t.box(sensor, {0.3f, 0.3f, 0.3f}, true);
         t.record(sensor);
         // Long enough for the sensor to fall from 4.6 into the zone; once the crate rests at 0.25
         // the sensor sits near 0.85, still inside, so no exit follows.
         t.frames(90);
         takeInAnyOrder(t, {"Zone.enter(Crate)", "Zone.enter(Sensor)", "Sensor.enter(Zone)"});
     },
     {}},
};

class TriggerRuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(TriggerRuleTest, ReportsExactlyTheExpectedHooks) {
    // A new engine, world and journal for each row, so no row sees another's objects or hooks.
    PhysicsScene t;
    GetParam().script(t);
    EXPECT_EQ(t.journal, GetParam().expected);
    EXPECT_FALSE(engine::log().contains("physics:")) << "no error lines";
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Physics, TriggerRuleTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace physicstest
