// Drivers of the player vehicle: keyboard, game controller, the on-screen canvas; and the cameras.
#include <cmath>

#include "engine/os/platform.h"
#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/drivers.h"

namespace vehicletest {
namespace {

using vehicle::ControllerType;
using vehicle::MobileControl;
using vehicle::VehicleControl;

// The package's player, scheme and settings belong to the engine: the next one starts without them,
// and the fixture resets nothing.
TEST(VehiclePackage, ANewEngineStartsWithNoPlayerAndTheDefaultScheme) {
    // The first pass ends by changing the scheme and the settings, and the second finds the
    // defaults again. A single pass could not show that the state went away with its engine.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        VehicleScene s;
        EXPECT_EQ(vehicle::playerVehicle(), nullptr);
        EXPECT_EQ(vehicle::controller(), ControllerType::Keyboard);
        EXPECT_EQ(vehicle::settings().mobileController, MobileControl::TouchScreen);
        vehicle::VehicleController* truck = s.spawn("hauler");
        ASSERT_NE(truck, nullptr);
        EXPECT_EQ(vehicle::playerVehicle(), truck);
        vehicle::setController(ControllerType::Mobile);
        vehicle::settings().mobileController = MobileControl::Joystick;
    }
}

TEST(Drivers, KeyboardAndPadEaseTheControlValueAndLeaveOtherDriversAlone) {
    VehicleScene s;
    auto* truck = s.spawn("hauler");
    s.run(0.5f);
    // No key or axis has been touched yet, so this value must survive the frames that follow
    // exactly as written.
    vehicle::drive(0.3f, 0, 0.2f);
    s.run(0.2f);
    EXPECT_EQ(truck->control, (VehicleControl{0.3f, 0, 0.2f, false})) << "idle devices leave a drive value alone";

    truck->engineRunning = false;  // the truck stands, so the steering lock stays full
    s.engine.input().queueKey(engine::Key::W, true);
    s.engine.input().queueKey(engine::Key::Left, true);
    s.engine.input().queueKey(engine::Key::Space, true);
    // About five steps of 0.02 s. At 0.05 a step the throttle goes from 0.3 to about 0.55, inside
    // the bounds checked below. The steering starts at 0.2 to the right and has already crossed to
    // the left.
    s.run(0.1f);
    EXPECT_TRUE(truck->control.handbrake) << "the handbrake is a switch, on at once";
    EXPECT_GT(truck->control.throttle, 0.3f) << "it eases on from the value the truck had";
    EXPECT_LT(truck->control.throttle, 0.7f);
    EXPECT_LT(truck->control.steer, 0.f);
    EXPECT_GT(truck->control.steer, -0.6f);
    // Longer than the 2.28 s a throttle key needs from zero to full.
    s.run(3.f);
    EXPECT_EQ(truck->control.throttle, 1.f) << "held, the keys reach full throttle";
    EXPECT_NEAR(truck->control.steer, -1.f, 1e-3f) << "and full lock at a standstill";
    s.engine.input().queueReleaseAll();
    s.run(0.1f);
    EXPECT_GT(truck->control.throttle, 0.f) << "let go, the throttle eases off";
    s.run(0.4f);
    // Exact equality with a default value: the ramps land on zero and do not merely approach it,
    // and the handbrake is off again.
    EXPECT_EQ(truck->control, VehicleControl{});

    truck->engineRunning = true;
    // Written only after the keys have been let go and eased out, since a held key would move the
    // value on.
    vehicle::drive(0.4f, 0, 0);
    s.run(0.5f);
    EXPECT_EQ(truck->control, (VehicleControl{0.4f, 0, 0, false})) << "a drive value stands exactly as written";

    // An analogue trigger sets the throttle to its own position, so 0.5 replaces the 0.4 written
    // by drive() without a ramp towards full.
    s.engine.input().queueAxis(engine::GamepadAxis::TriggerRight, 0.5f);
    s.engine.input().queueAxis(engine::GamepadAxis::LeftX, 0.1f);  // inside the dead zone
    s.run(0.5f);
    EXPECT_EQ(truck->control, (VehicleControl{0.5f, 0, 0, false}));
    s.engine.input().queueAxis(engine::GamepadAxis::LeftX, 0.8f);
    s.run(0.5f);
    // The stick is scaled by the lock for the current speed: at a speed of 10 the factor is 0.7,
    // so 0.8 would give 0.56. The tolerance covers the speed changing between the last control
    // update and this check.
    EXPECT_NEAR(truck->control.steer, 0.8f * vehicle::detail::steerLock(truck->forwardSpeed()), 0.02f);
    EXPECT_GT(truck->steerAngle(), 0.f) << "positive steer turns the wheels right";
}

// How long a held key takes to move each value, in steps of 1/50 s: a table of the ramps.
TEST(Drivers, HeldKeysRampOverTenthsOfASecond) {
    struct Case {
        engine::Key key;
        // A pointer to member lets one loop read either the throttle or the steering.
        float VehicleControl::*value;
        // The signed end value. Dividing by it turns each ramp into 0 to 1, so a left turn towards
        // -1 is measured like a right turn.
        float full;
        float firstStep, reachSoft, reachFull;  // seconds: the first step's share, 0.7 of it, all of it
    };
    const Case cases[] = {
        {engine::Key::W, &VehicleControl::throttle, 1.f, 0.02f / 0.4f, 0.28f, 2.28f},
        {engine::Key::Right, &VehicleControl::steer, 1.f, 0.02f / 0.3f, 0.21f, 0.3f},
        {engine::Key::A, &VehicleControl::steer, -1.f, 0.02f / 0.3f, 0.21f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::keyName(c.key));
        VehicleScene s;
        auto* truck = s.spawn("hauler");
        truck->engineRunning = false;  // stands still, so the steering lock stays full
        s.run(0.5f);
        s.engine.input().queueKey(c.key, true);
        // Time is counted in physics steps from the key press, not in frames, because a frame may
        // run no step at all.
        const std::uint64_t from = s.physics.stepCount();
        float soft = -1.f, full = -1.f, first = -1.f;
        // The limit of 400 frames ends the loop if the value never gets to full; the time then
        // stays at -1 and the last check fails.
        for (int frame = 0; frame < 400 && full < 0.f; ++frame) {
            s.engine.frame();
            const auto steps = s.physics.stepCount() - from;
            // Without a step since the key press there is no moved value yet, and reading one here
            // would record a first share of zero.
            if (steps == 0) continue;
            const float t = static_cast<float>(steps) * 0.02f;
            const float v = truck->control.*c.value / c.full;
            if (first < 0.f) first = v;
            // The small slack absorbs rounding: fourteen additions of 0.05 may end just under 0.7,
            // which would report the time one step late.
            if (soft < 0.f && v >= 0.7f - 1e-4f) soft = t;
            if (v >= 0.995f) full = t;  // a truck settling on its springs takes a hair off the lock
        }
        EXPECT_NEAR(first, c.firstStep, 1e-4f);
        // The tolerance is one step of 0.02 s plus a little for rounding.
        EXPECT_NEAR(soft, c.reachSoft, 0.021f);
        EXPECT_NEAR(full, c.reachFull, 0.021f);
    }
}

TEST(Drivers, TheSteeringLockFallsWithSpeed) {
    EXPECT_EQ(vehicle::detail::steerLock(0.f), 1.f);
    // The lock is a factor on the steering input, 1 at rest and 0.7 at a speed of 10. That is why
    // tests that need full steering switch the engine off first.
    EXPECT_NEAR(vehicle::detail::steerLock(10.f), 0.7f, 1e-5f);
    EXPECT_NEAR(vehicle::detail::steerLock(-10.f), 0.7f, 1e-5f) << "backwards as forwards";
    EXPECT_EQ(vehicle::detail::steerLock(40.f), 0.4f) << "never below its floor";
    EXPECT_GT(vehicle::detail::steerLock(5.f), vehicle::detail::steerLock(15.f));
}

TEST(Drivers, TheHandbrakeKeyCanBeMovedOffSpace) {
    VehicleScene s;
    auto* truck = s.spawn("hauler");
    s.run(0.2f);
    vehicle::setHandbrakeKey(engine::Key::LeftShift);
    // Space stays down to the end of the test, so the handbrake coming on later can only be due to
    // the new key.
    s.engine.input().queueKey(engine::Key::Space, true);
    s.run(0.1f);
    EXPECT_FALSE(truck->control.handbrake) << "space no longer brakes";
    s.engine.input().queueKey(engine::Key::LeftShift, true);
    s.run(0.1f);
    EXPECT_TRUE(truck->control.handbrake);
    EXPECT_EQ(vehicle::handbrakeKey(), engine::Key::LeftShift);
}

TEST(Drivers, BrakeHeldAtAStandstillBacksUpAndHandbrakeHoldsWithoutEngine) {
    VehicleScene s;
    auto* truck = s.spawn("hauler");
    s.run(0.5f);
    // The brake has two uses: with the truck standing still, holding it drives backwards.
    vehicle::drive(0, 1, 0);
    s.run(2.f);
    EXPECT_LT(truck->forwardSpeed(), -1.f);
    EXPECT_LT(truck->transform().position().z, -0.5f);
    truck->engineRunning = false;
    // Full throttle while the truck still rolls backwards with its engine off. The check below
    // lets it roll further back but allows only 0.01 of forward movement.
    vehicle::drive(1, 0, 0);
    const float z = truck->transform().position().z;
    s.run(3.f);
    EXPECT_LT(truck->transform().position().z, z + 0.01f) << "no engine, no drive (it coasts to a stop)";
}

TEST(OnScreenControls, ShowTheCurrentSchemeAndWriteWhatItsControlsHold) {
    VehicleScene s;
    auto* truck = s.spawn("hauler");
    engine::SceneObject* canvas = engine::content::instantiate("vehicle/controls", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->findChild("pauseBtn"), nullptr);
    EXPECT_NE(canvas->findChild("pauseBtn")->getComponent<engine::ui::Button>(), nullptr);
    auto* controls = canvas->getComponent<vehicle::VehicleControls>();
    // One digit for each scheme in the order of the loop, touch, tilt, wheel and joystick, so
    // "1000" means that only the touch controls are shown.
    auto shown = [&] {
        std::string out;
        for (auto m : {MobileControl::TouchScreen, MobileControl::Tilt, MobileControl::SteeringWheel, MobileControl::Joystick})
            out += controls->group(m)->activeSelf() ? '1' : '0';
        return out;
    };
    EXPECT_EQ(shown(), "0000") << "the keyboard controller shows no on-screen controls";
    // The number 1 selects the mobile controller.
    vehicle::setController(1);
    EXPECT_EQ(shown(), "1000") << "set-controller shows the current scheme at once";

    engine::SceneObject* touch = controls->group(MobileControl::TouchScreen);
    auto press = [&](engine::SceneObject* group, const char* name, bool on) {
        // Sets the button state directly, so these checks need neither a pointer nor the UI
        // module.
        group->findChild(name)->getComponent<engine::ui::Button>()->setPressed(on);
    };
    press(touch, "throttleBtn", true);
    press(touch, "rightBtn", true);
    s.run(0.1f);
    // On-screen buttons give full values straight away; a held key would have reached only about a
    // quarter of the throttle after 0.1 s.
    EXPECT_EQ(truck->control, (VehicleControl{1, 0, 1, false}));
    press(touch, "rightBtn", false);
    press(touch, "throttleBtn", false);
    press(touch, "handbrakeBtn", true);
    s.run(0.1f);
    EXPECT_EQ(truck->control, (VehicleControl{0, 0, 0, true}));
    press(touch, "handbrakeBtn", false);

    vehicle::settings().mobileController = MobileControl::Joystick;  // as the level menu writes it
    // The setting is a plain write with no call to announce it, so the canvas picks it up only
    // while frames run.
    s.run(0.05f);
    EXPECT_EQ(shown(), "0001");
    engine::SceneObject* stick = controls->group(MobileControl::Joystick)->findChild("joystick");
    stick->getComponent<engine::ui::Button>()->setPressed(true);
    // The press fixes the point from which the drag is measured.
    s.engine.input().queuePointer({200, 500}, true);
    s.run(0.05f);
    // An empty pressed state moves the pointer without pressing or releasing it. The drag is 45
    // pixels right and 45 up, as screen y grows downwards. Each gives 0.5, so full deflection is
    // 90 pixels.
    s.engine.input().queuePointer({245, 455}, std::nullopt);  // dragged right and up, inside full deflection
    s.run(0.05f);
    EXPECT_NEAR(truck->control.steer, 0.5f, 1e-4f);
    EXPECT_NEAR(truck->control.throttle, 0.5f, 1e-4f);
    EXPECT_EQ(truck->control.brake, 0.f);

    vehicle::setController(ControllerType::Keyboard);
    EXPECT_EQ(shown(), "0000");
    // An unknown number is logged and changes nothing, so the keyboard chosen just before stays in
    // force.
    vehicle::setController(7);
    EXPECT_TRUE(engine::log().contains("vehicle: no controller type 7"));
    EXPECT_EQ(vehicle::controller(), ControllerType::Keyboard);
    EXPECT_STREQ(vehicle::mobileControlName(MobileControl::Joystick), "Joystick");
}

/// The screen point at the middle of a control of the shown group.
glm::vec2 middleOf(engine::SceneObject* group, const char* name) {
    // The group must contain a child of this name with a RectTransform, because neither lookup is
    // checked here.
    return group->findChild(name)->getComponent<engine::ui::RectTransform>()->screenRect().center();
}

TEST(OnScreenControls, TwoFingersHoldThePedalAndTurnTheWheelAtOnce) {
    VehicleScene s;
    // This test sends real pointer positions, so it needs the UI module to find the control under
    // each finger.
    engine::ui::UiSystem ui;
    s.engine.addModule(&ui);
    auto* truck = s.spawn("hauler");
    engine::SceneObject* canvas = engine::content::instantiate("vehicle/controls", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(canvas, nullptr);
    auto* controls = canvas->getComponent<vehicle::VehicleControls>();
    vehicle::setController(1);
    vehicle::settings().mobileController = MobileControl::SteeringWheel;
    // Lets the wheel group become active before the positions of its controls are read.
    s.run(0.05f);
    engine::SceneObject* wheelGroup = controls->group(MobileControl::SteeringWheel);
    ASSERT_TRUE(wheelGroup->activeInHierarchy());
    // Read from the component so that the drag below is half of full lock whatever size the
    // template gives the wheel.
    const float fullLock = wheelGroup->findChild("steeringWheel")->getComponent<vehicle::SteeringWheel>()->fullLockPixels;
    const glm::vec2 pedal = middleOf(wheelGroup, "throttleBtn"), wheel = middleOf(wheelGroup, "steeringWheel");

    // The pointer and touch 0 are separate inputs, so one can be held while the other moves or
    // lifts.
    s.engine.input().queuePointer(pedal, true);  // the first finger holds the pedal
    s.run(0.05f);
    s.engine.input().queueTouch(0, wheel, true);  // the second takes the wheel and turns it left
    s.run(0.05f);
    // Half of the full-lock distance to the left, which gives a steering value of -0.5.
    s.engine.input().queueTouch(0, wheel - glm::vec2(fullLock * 0.5f, 0.f), std::nullopt);
    s.run(0.05f);
    EXPECT_EQ(truck->control.throttle, 1.f);
    EXPECT_NEAR(truck->control.steer, -0.5f, 1e-4f);

    // Lifted where the drag ended, not over the wheel's middle, so the return to zero comes from
    // the release and not from the finger's position.
    s.engine.input().queueTouch(0, wheel - glm::vec2(fullLock * 0.5f, 0.f), false);  // the wheel springs back
    s.run(0.05f);
    EXPECT_EQ(truck->control.throttle, 1.f) << "the pedal is still held";
    EXPECT_EQ(truck->control.steer, 0.f);
    s.engine.input().queuePointer(pedal, false);
    s.run(0.05f);
    EXPECT_EQ(truck->control.throttle, 0.f);
}

TEST(OnScreenControls, ADeviceTiltSensorSteersTheTiltControls) {
    VehicleScene s;
    auto* truck = s.spawn("hauler");
    engine::SceneObject* canvas = engine::content::instantiate("vehicle/controls", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(canvas, nullptr);
    vehicle::setController(1);
    vehicle::settings().mobileController = MobileControl::Tilt;
    EXPECT_FALSE(engine::os::deviceTilt().has_value()) << "no sensor until the platform reports one";
    s.run(0.05f);
    // With no sensor reading the tilt scheme steers straight ahead.
    EXPECT_EQ(truck->control.steer, 0.f);
    engine::os::setDeviceTilt(-0.25f);
    s.run(0.05f);
    EXPECT_NEAR(truck->control.steer, -0.25f, 1e-6f);
    // The reading goes in unclamped; the steering value is what stops at 1.
    engine::os::setDeviceTilt(4.f);  // turned past full lock
    s.run(0.05f);
    EXPECT_EQ(truck->control.steer, 1.f);
    // NaN is the way to report that the sensor has gone, and the stored reading becomes empty
    // again.
    engine::os::setDeviceTilt(std::nanf(""));
    EXPECT_FALSE(engine::os::deviceTilt().has_value());
}

TEST(Cameras, ChaseCameraEndsBehindThePlayerAndSelectionModeCirclesIt) {
    VehicleScene s;
    // The truck faces +X and the camera starts high above the origin, so it has to travel to get
    // behind the truck.
    auto* truck = s.spawn("hauler", {0, 0.8f, 0}, 90);
    engine::SceneObject* cam = engine::content::instantiate("vehicle/camera", {0, 10, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(s.engine.world().findComponent<vehicle::VehicleCamera>(), cam->getComponent<vehicle::VehicleCamera>());
    auto* selection = cam->getComponent<vehicle::CarSelectionCamera>();
    ASSERT_NE(selection, nullptr);
    EXPECT_FALSE(selection->enabled()) << "authored off; the showroom turns it on";
    s.run(3.f);
    const glm::vec3 p = truck->transform().position();
    glm::vec3 back = cam->transform().position() - p;
    // Measured along the truck's forward direction, so a negative value is behind it, here by more
    // than 5.
    EXPECT_LT(glm::dot(back, truck->transform().forward()), -5.f);
    EXPECT_GT(back.y, 2.f);
    // A dot product of 0.99 allows the view to miss the truck's position by about 8 degrees.
    EXPECT_GT(glm::dot(cam->transform().forward(), glm::normalize(p - cam->transform().position())), 0.99f);

    selection->setEnabled(true);
    // Lets the selection camera take over first, so that the starting angle is read on its own
    // circle and not at the chase position.
    s.run(0.1f);
    back = cam->transform().position() - p;
    const float a0 = std::atan2(back.x, back.z);
    s.run(3.f);
    back = cam->transform().position() - p;
    EXPECT_NEAR(glm::length(glm::vec2(back.x, back.z)), selection->distance, 0.05f);
    // The plain difference of two atan2 angles holds only while the sweep does not cross the jump
    // at 180 degrees.
    EXPECT_NEAR(glm::degrees(std::atan2(back.x, back.z) - a0), 3.f * selection->orbitSpeed, 1.f);
}

// Something solid between the truck and the camera's place (a wall, a tree's trunk) pulls the camera
// in along its line to the truck; a trigger volume or a moving body there does not.
TEST(Cameras, ChaseCameraPullsInFrontOfWhatIsSolidBehindTheTruck) {
    struct Case {
        const char* what;
        bool trigger, body, pullsIn;
    };
    for (const Case c : {Case{"a wall", false, false, true}, Case{"a trigger volume", true, false, false},
                         Case{"a loose box", false, true, false}, Case{"nothing", false, false, false}}) {
        SCOPED_TRACE(c.what);
        VehicleScene s;
        auto* truck = s.spawn("hauler");
        truck->engineRunning = false;
        if (std::string(c.what) != "nothing") {
            auto* wall = s.engine.world().createObject("Wall");
            // The box is 0.5 thick around z = -4.5, so it fills -4.75 to -4.25, between the truck
            // at the origin and the camera starting at -6.
            wall->transform().setPosition({0, 2.f, -4.5f});
            // A Rigidbody makes it a body that can move, which the camera ignores; its large mass
            // does not change that.
            if (c.body) wall->addComponent<engine::physics::Rigidbody>()->mass = 5000.f;
            // The size and trigger flag are set before the collider is attached, so it never joins
            // the scene with default values.
            auto box = engine::makeComponent<engine::physics::BoxCollider>();
            box->size = {12, 4, 0.5f};
            box->isTrigger = c.trigger;
            wall->addComponent(std::move(box));
        }
        engine::SceneObject* cam = engine::content::instantiate("vehicle/camera", {0, 3, -6}, glm::quat(1, 0, 0, 0));
        auto* chase = cam->getComponent<vehicle::VehicleCamera>();
        s.run(3.f);
        const glm::vec3 p = truck->transform().position();
        const glm::vec3 look = p + glm::vec3(0, chase->lookHeight, 0);
        const glm::vec3 at = cam->transform().position();
        // The distance from the camera to the point it looks at, which lies above the truck's
        // position by the camera's lookHeight.
        const float along = glm::length(at - look);
        if (c.pullsIn) {
            EXPECT_GT(at.z, -4.75f + chase->clearance - 0.05f) << "in front of the wall, not inside or behind it";
            EXPECT_LT(along, 5.f);
            EXPECT_GT(along, chase->minDistance - 1e-3f);
            // Still on its line to the truck: it looks at the truck from where it would have been.
            const glm::vec3 full = glm::normalize(p + glm::vec3(0, chase->height, -chase->distance) - look);
            EXPECT_GT(glm::dot(glm::normalize(at - look), full), 0.99f);
        } else {
            // Nothing shortens the line here, so the distance is the hypotenuse of the camera's
            // set distance and its height above the look point.
            EXPECT_NEAR(along, glm::length(glm::vec2(chase->distance, chase->height - chase->lookHeight)), 0.1f);
        }
    }
}

TEST(Cameras, ReversingTheChaseCameraLooksBackAndSwingsBehindAgain) {
    VehicleScene s;
    auto* truck = s.spawn("hauler");
    engine::SceneObject* cam = engine::content::instantiate("vehicle/camera", {0, 3, -6}, glm::quat(1, 0, 0, 0));
    s.run(1.f);
    auto ahead = [&] {
        // The camera's offset along the truck's forward direction: negative when it is behind,
        // positive when it is in front.
        return glm::dot(cam->transform().position() - truck->transform().position(), truck->transform().forward());
    };
    EXPECT_LT(ahead(), -5.f);
    vehicle::drive(0, 1, 0);  // held at a standstill the brake backs up
    // Covers both backing up to speed and the camera's swing to the other side.
    s.run(4.f);
    ASSERT_LT(truck->forwardSpeed(), -1.f);
    EXPECT_GT(ahead(), 5.f) << "reversing, it looks back over the tail from in front";
    const glm::vec3 to = glm::normalize(truck->transform().position() - cam->transform().position());
    EXPECT_GT(glm::dot(cam->transform().forward(), to), 0.98f);
    vehicle::drive(1, 0, 0);
    s.run(4.f);
    EXPECT_LT(ahead(), -5.f) << "driving on, behind again";
}

}  // namespace
}  // namespace vehicletest
