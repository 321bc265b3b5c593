// Drivers of the player vehicle: keyboard, game controller, the on-screen canvas; and the cameras.
#include <cmath>

#include "engine/os/platform.h"
#include "tests/vehicle/vehicle_fixture.h"

namespace vehicletest {
namespace {

using vehicle::ControllerType;
using vehicle::MobileControl;
using vehicle::VehicleControl;

// The package's player, scheme and settings belong to the engine: the next one starts without them,
// and the fixture resets nothing.
TEST(VehiclePackage, ANewEngineStartsWithNoPlayerAndTheDefaultScheme) {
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

TEST(Drivers, KeyboardAndPadWriteTheControlValueOnlyWhenTheyChange) {
    VehicleScene s;
    auto* truck = s.spawn("hauler");
    s.run(0.5f);
    vehicle::drive(0.3f, 0, 0.2f);
    s.run(0.2f);
    EXPECT_EQ(truck->control, (VehicleControl{0.3f, 0, 0.2f, false})) << "idle devices leave a drive value alone";

    s.engine.input().queueKey(engine::Key::W, true);
    s.engine.input().queueKey(engine::Key::Left, true);
    s.engine.input().queueKey(engine::Key::Space, true);
    s.run(0.1f);
    EXPECT_EQ(truck->control, (VehicleControl{1, 0, -1, true}));
    s.engine.input().queueReleaseAll();
    s.run(0.1f);
    EXPECT_EQ(truck->control, VehicleControl{});

    s.engine.input().queueAxis(engine::GamepadAxis::TriggerRight, 0.5f);
    s.engine.input().queueAxis(engine::GamepadAxis::LeftX, 0.1f);  // inside the dead zone
    s.run(0.1f);
    EXPECT_EQ(truck->control, (VehicleControl{0.5f, 0, 0, false}));
    s.engine.input().queueAxis(engine::GamepadAxis::LeftX, 0.8f);
    s.run(0.1f);
    EXPECT_EQ(truck->control.steer, 0.8f);
    EXPECT_GT(truck->steerAngle(), 0.f) << "positive steer turns the wheels right";
}

TEST(Drivers, BrakeHeldAtAStandstillBacksUpAndHandbrakeHoldsWithoutEngine) {
    VehicleScene s;
    auto* truck = s.spawn("hauler");
    s.run(0.5f);
    vehicle::drive(0, 1, 0);
    s.run(2.f);
    EXPECT_LT(truck->forwardSpeed(), -1.f);
    EXPECT_LT(truck->transform().position().z, -0.5f);
    truck->engineRunning = false;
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
    auto shown = [&] {
        std::string out;
        for (auto m : {MobileControl::TouchScreen, MobileControl::Tilt, MobileControl::SteeringWheel, MobileControl::Joystick})
            out += controls->group(m)->activeSelf() ? '1' : '0';
        return out;
    };
    EXPECT_EQ(shown(), "0000") << "the keyboard controller shows no on-screen controls";
    vehicle::setController(1);
    EXPECT_EQ(shown(), "1000") << "set-controller shows the current scheme at once";

    engine::SceneObject* touch = controls->group(MobileControl::TouchScreen);
    auto press = [&](engine::SceneObject* group, const char* name, bool on) {
        group->findChild(name)->getComponent<engine::ui::Button>()->setPressed(on);
    };
    press(touch, "throttleBtn", true);
    press(touch, "rightBtn", true);
    s.run(0.1f);
    EXPECT_EQ(truck->control, (VehicleControl{1, 0, 1, false}));
    press(touch, "rightBtn", false);
    press(touch, "throttleBtn", false);
    press(touch, "handbrakeBtn", true);
    s.run(0.1f);
    EXPECT_EQ(truck->control, (VehicleControl{0, 0, 0, true}));
    press(touch, "handbrakeBtn", false);

    vehicle::settings().mobileController = MobileControl::Joystick;  // as the level menu writes it
    s.run(0.05f);
    EXPECT_EQ(shown(), "0001");
    engine::SceneObject* stick = controls->group(MobileControl::Joystick)->findChild("joystick");
    stick->getComponent<engine::ui::Button>()->setPressed(true);
    s.engine.input().queuePointer({200, 500}, true);
    s.run(0.05f);
    s.engine.input().queuePointer({245, 455}, std::nullopt);  // dragged right and up, inside full deflection
    s.run(0.05f);
    EXPECT_NEAR(truck->control.steer, 0.5f, 1e-4f);
    EXPECT_NEAR(truck->control.throttle, 0.5f, 1e-4f);
    EXPECT_EQ(truck->control.brake, 0.f);

    vehicle::setController(ControllerType::Keyboard);
    EXPECT_EQ(shown(), "0000");
    vehicle::setController(7);
    EXPECT_TRUE(engine::log().contains("vehicle: no controller type 7"));
    EXPECT_EQ(vehicle::controller(), ControllerType::Keyboard);
    EXPECT_STREQ(vehicle::mobileControlName(MobileControl::Joystick), "Joystick");
}

/// The screen point at the middle of a control of the shown group.
glm::vec2 middleOf(engine::SceneObject* group, const char* name) {
    return group->findChild(name)->getComponent<engine::ui::RectTransform>()->screenRect().center();
}

TEST(OnScreenControls, TwoFingersHoldThePedalAndTurnTheWheelAtOnce) {
    VehicleScene s;
    engine::ui::UiSystem ui;
    s.engine.addModule(&ui);
    auto* truck = s.spawn("hauler");
    engine::SceneObject* canvas = engine::content::instantiate("vehicle/controls", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(canvas, nullptr);
    auto* controls = canvas->getComponent<vehicle::VehicleControls>();
    vehicle::setController(1);
    vehicle::settings().mobileController = MobileControl::SteeringWheel;
    s.run(0.05f);
    engine::SceneObject* wheelGroup = controls->group(MobileControl::SteeringWheel);
    ASSERT_TRUE(wheelGroup->activeInHierarchy());
    const float fullLock = wheelGroup->findChild("steeringWheel")->getComponent<vehicle::SteeringWheel>()->fullLockPixels;
    const glm::vec2 pedal = middleOf(wheelGroup, "throttleBtn"), wheel = middleOf(wheelGroup, "steeringWheel");

    s.engine.input().queuePointer(pedal, true);  // the first finger holds the pedal
    s.run(0.05f);
    s.engine.input().queueTouch(0, wheel, true);  // the second takes the wheel and turns it left
    s.run(0.05f);
    s.engine.input().queueTouch(0, wheel - glm::vec2(fullLock * 0.5f, 0.f), std::nullopt);
    s.run(0.05f);
    EXPECT_EQ(truck->control.throttle, 1.f);
    EXPECT_NEAR(truck->control.steer, -0.5f, 1e-4f);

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
    EXPECT_EQ(truck->control.steer, 0.f);
    engine::os::setDeviceTilt(-0.25f);
    s.run(0.05f);
    EXPECT_NEAR(truck->control.steer, -0.25f, 1e-6f);
    engine::os::setDeviceTilt(4.f);  // turned past full lock
    s.run(0.05f);
    EXPECT_EQ(truck->control.steer, 1.f);
    engine::os::setDeviceTilt(std::nanf(""));
    EXPECT_FALSE(engine::os::deviceTilt().has_value());
}

TEST(Cameras, ChaseCameraEndsBehindThePlayerAndSelectionModeCirclesIt) {
    VehicleScene s;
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
    EXPECT_LT(glm::dot(back, truck->transform().forward()), -5.f);
    EXPECT_GT(back.y, 2.f);
    EXPECT_GT(glm::dot(cam->transform().forward(), glm::normalize(p - cam->transform().position())), 0.99f);

    selection->setEnabled(true);
    s.run(0.1f);
    back = cam->transform().position() - p;
    const float a0 = std::atan2(back.x, back.z);
    s.run(3.f);
    back = cam->transform().position() - p;
    EXPECT_NEAR(glm::length(glm::vec2(back.x, back.z)), selection->distance, 0.05f);
    EXPECT_NEAR(glm::degrees(std::atan2(back.x, back.z) - a0), 3.f * selection->orbitSpeed, 1.f);
}

}  // namespace
}  // namespace vehicletest
