// Trucks driven through the drive command: crates kept or lost, spawn pose, repeatability.
#include "tests/vehicle/vehicle_fixture.h"

namespace vehicletest {
namespace {

// Full throttle, the wheel thrown from lock to lock every 1.5 s, a hard stop every 5 s.
void hardDriving(float t) {
    // Time within the 5 s cycle. The last 0.8 s of each cycle is the hard stop.
    const float phase = std::fmod(t, 5.f);
    // Changes side every 1.5 s, out of step with the 5 s cycle, so the stops fall on different
    // locks. At t = 4.6 the phase is 4.6 and the 3 s remainder is 1.6, which gives a stop with the
    // wheel hard left.
    const float steer = std::fmod(t, 3.f) < 1.5f ? 1.f : -1.f;
    if (phase > 4.2f)
        vehicle::drive(0, 1, steer);
    else
        vehicle::drive(1, 0, t > 1.f ? steer : 0.f);
}

// Holds no state of its own; the parameter is the name of the truck to spawn.
class TruckTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TruckTest, DrivenGentlyStraightForTwentySecondsKeepsAllTwelveCrates) {
    VehicleScene s;
    auto* truck = s.spawn(GetParam());
    ASSERT_NE(truck, nullptr);
    const auto crates = s.loadCrates(*truck);
    s.run(1.f);  // settle
    ASSERT_EQ(VehicleScene::counted(*truck), 12) << "every crate entered the bed volume on the first steps";
    vehicle::drive(0.35f, 0, 0);
    s.run(20.f);
    // More than 60 in 20 s means an average speed above 3.
    EXPECT_GT(truck->transform().position().z, 60.f) << "it went somewhere";
    // Two separate counts have to agree: onBed() looks at the crates passed in, while counted()
    // needs only the truck.
    EXPECT_EQ(VehicleScene::onBed(*truck, crates), 12);
    EXPECT_EQ(VehicleScene::counted(*truck), 12);
    EXPECT_EQ(truck->wheelsOnGround(), truck->wheelCount());
}

TEST_P(TruckTest, DrivenHardWithSharpTurnsLosesSomeCrates) {
    VehicleScene s;
    auto* truck = s.spawn(GetParam());
    ASSERT_NE(truck, nullptr);
    const auto crates = s.loadCrates(*truck);
    s.run(1.f);
    s.run(20.f, hardDriving);
    const int kept = VehicleScene::onBed(*truck, crates);
    EXPECT_LT(kept, 12);
    EXPECT_GT(kept, 0) << "the cargo slid off; the truck did not roll over";
    // An up component of 0.9 corresponds to a lean of about 26 degrees, so a truck on its side
    // fails.
    EXPECT_GT(truck->transform().up().y, 0.9f);
    EXPECT_EQ(VehicleScene::counted(*truck), kept) << "the bed volume saw each one leave";
}

// Each truck test runs once for every name listed, six runs in all.
INSTANTIATE_TEST_SUITE_P(Vehicle, TruckTest, ::testing::Values("hauler", "scout", "titan"));

TEST(Spawn, TruckStandsAtTheStartPointTurnedNinetyDegreesAndDrivesThatWay) {
    VehicleScene s;
    const glm::vec3 start{10, 0.8f, 5};
    auto* truck = s.spawn("hauler", start, 90);
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(vehicle::playerVehicle(), truck);
    EXPECT_TRUE(truck->controllable);
    EXPECT_TRUE(truck->engineRunning);
    EXPECT_NEAR(glm::distance(truck->transform().position(), start), 0.f, 1e-5f) << "at the pose on return";
    // A turn of 90 degrees takes the forward direction from +Z to +X.
    EXPECT_NEAR(glm::dot(truck->transform().forward(), glm::vec3(1, 0, 0)), 1.f, 1e-5f);
    vehicle::drive(0.5f, 0, 0);
    s.run(4.f);
    const glm::vec3 moved = truck->transform().position() - start;
    EXPECT_GT(moved.x, 5.f);
    EXPECT_LT(std::abs(moved.z), 0.5f);
    EXPECT_GT(truck->forwardSpeed(), 2.f);
    const engine::SceneObject* tyre = truck->object().findChild("WheelFL")->child(0);
    EXPECT_NEAR(tyre->transform().position().y, 0.45f, 0.03f) << "the tyre is drawn on the road, one radius up";
}

TEST(Spawn, WithFlagsOffTheTruckIsNoPlayerAndStandsStill) {
    VehicleScene s;
    auto* truck = s.spawn("scout", {0, 0.8f, 0}, 0, false);
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(vehicle::playerVehicle(), nullptr);
    // With no player vehicle there is nothing to write to, and drive() reports that by returning
    // false.
    EXPECT_FALSE(vehicle::drive(1, 0, 0));
    truck->control = {1, 0, 1, false};  // not controllable: ignored
    s.run(3.f);
    // The bound leaves room for dropping and settling from the spawn height, but not for driving
    // off under full throttle.
    EXPECT_LT(glm::length(truck->transform().position() - glm::vec3(0, 0.8f, 0)), 0.9f);
    EXPECT_LT(std::abs(truck->forwardSpeed()), 0.05f);
}

TEST(Spawn, ATemplateWithoutAVehicleControllerIsAnErrorAndLeavesNothing) {
    VehicleScene s;
    const std::size_t before = s.engine.world().objectCount();
    EXPECT_EQ(vehicle::spawn("vehicle/camera", {0, 0, 0}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(engine::log().contains("vehicle: template 'vehicle/camera' has no VehicleController"));
    // Gives removal that waits for a frame the chance to happen before the objects are counted.
    s.run(0.1f);
    EXPECT_EQ(s.engine.world().objectCount(), before);
    EXPECT_EQ(vehicle::spawn("trucks/nosuch", {0, 0, 0}, glm::quat(1, 0, 0, 0)), nullptr);
}

struct Poses {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
};

Poses hardRun(std::uint64_t seed) {
    VehicleScene s(seed);
    auto* truck = s.spawn("hauler");
    auto crates = s.loadCrates(*truck);
    // The truck goes in front of its twelve crates, which makes the 13 poses compared later and
    // puts the truck at index 0.
    crates.insert(crates.begin(), &truck->object());
    s.run(20.f, hardDriving);
    // The poses are copied out as values, because the scene and its objects are gone once the
    // function returns.
    Poses p;
    for (auto* o : crates) {
        p.positions.push_back(o->transform().position());
        p.rotations.push_back(o->transform().rotation());
    }
    return p;
}

TEST(Determinism, SameInputsAndSeedGiveIdenticalPosesAfterTwentySeconds) {
    const Poses a = hardRun(7), b = hardRun(7);
    ASSERT_EQ(a.positions.size(), 13u);
    for (std::size_t i = 0; i < a.positions.size(); ++i) {
        // Compared without a tolerance: a repeat must match to the last bit, since the smallest
        // difference would show that something besides the seed and inputs affects the run.
        EXPECT_EQ(a.positions[i], b.positions[i]) << "object " << i;
        EXPECT_EQ(a.rotations[i], b.rotations[i]) << "object " << i;
    }
}

}  // namespace
}  // namespace vehicletest

namespace vehicletest {
namespace {

TEST(Spawn, ASceneSpawnerPutsAPlayerTruckAtItsPoseThatDriveMovesForward) {
    VehicleScene s;
    auto spawner = engine::makeComponent<vehicle::VehicleSpawner>();
    std::string error;
    // The template and the pose are both set before the spawner is attached, because attaching it
    // already creates the truck.
    ASSERT_TRUE(engine::content::loadTemplate("trucks/titan", spawner->truck, &error)) << error;
    auto* at = s.engine.world().createObject("Start");
    at->transform().setPose({-4, 0.8f, 3}, engine::eulerDegrees({0, 180, 0}));
    auto* sp = static_cast<vehicle::VehicleSpawner*>(at->addComponent(std::move(spawner)));
    ASSERT_NE(sp->spawned(), nullptr);
    EXPECT_EQ(vehicle::playerVehicle(), sp->spawned());
    EXPECT_EQ(sp->spawned()->object().name(), "Titan");
    ASSERT_TRUE(vehicle::drive(0.6f, 0, 0));
    s.run(3.f);
    // The truck started at z = 3, so this requires more than 5 of travel towards -Z.
    EXPECT_LT(sp->spawned()->transform().position().z, -2.f) << "turned 180 degrees, forward is -Z";
}

}  // namespace
}  // namespace vehicletest
