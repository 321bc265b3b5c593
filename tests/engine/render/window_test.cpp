// The window backend on SDL's offscreen video driver (no display needed): events become engine
// input, focus loss releases held input and silences the audio, closing quits (Escape is a key).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/os/platform.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace render = engine::render;

namespace {

// Each test gets its own engine and window; they share SDL's event queue and the audio's focus
// flag. A test pushes SDL events, runs one pollAndFrame and then reads the engine's input.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the renderer is created, since SDL reads the variable when its video
        // part starts. The 1 replaces a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a real display would add its own pointer events
        std::string error;
        // The pixel positions expected below rest on this 800 by 600 size. A failed ASSERT in
        // SetUp keeps the test body from running, so the tests use the renderer without checking
        // it.
        renderer = render::Renderer::create({render::Backend::Window, 800, 600, "test", TOVREN_CONTENT_DIR}, &error);
        ASSERT_TRUE(renderer) << error;
        ASSERT_NE(renderer->window(), nullptr);
        engine.addModule(renderer.get());
    }
    // The flag is set through a free function and not through the fixture's engine, so a test that
    // ends without the focus would otherwise leave it on for the next one.
    void TearDown() override { engine::audio::setFocusPaused(false); }

    // SDL_PushEvent answers 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error. It copies the event, so the address of a parameter will do. The ASSERT
    // leaves this helper alone; the calling test fails but runs on.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Fills in the scancode and leaves the key symbol at zero, so the backend has to recognise
    // keys by their scancode.
    static SDL_Event key(SDL_Scancode s, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = s;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    // Polls first, so that events pushed before the call are input in the very frame that follows.
    // The frame runs even when polling says to quit; the answer is handed on for the test to
    // check.
    bool pollAndFrame() {
        const bool go = renderer->window()->pollEvents();
        engine.frame(renderer->window()->frameDelta());
        return go;
    }

    // Declared before the renderer, so it is destroyed after it.
    engine::Engine engine;
    std::unique_ptr<render::Renderer> renderer;
};

TEST_F(WindowTest, KeysAndPointerBecomeInputAndFocusLossLetsGoOfEverything) {
    EXPECT_EQ(engine::os::screenWidth(), 800);
    push(key(SDL_SCANCODE_UP, true));
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 100;
    press.button.y = 200;
    // The key and the button are pushed before one poll, so both must show up as new presses in
    // the same frame.
    push(press);
    ASSERT_TRUE(pollAndFrame());
    EXPECT_TRUE(engine.input().keyDown(engine::Key::Up));
    EXPECT_TRUE(engine.input().pointerPressed());
    EXPECT_EQ(engine.input().pointerPosition(), glm::vec2(100, 200));

    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_TRUE(pollAndFrame());
    // No key-up or button-up event was pushed: losing the focus alone must end the hold, and the
    // key's release is reported in that same frame.
    EXPECT_FALSE(engine.input().key(engine::Key::Up));
    EXPECT_TRUE(engine.input().keyUp(engine::Key::Up));
    EXPECT_FALSE(engine.input().pointerHeld());
    EXPECT_TRUE(engine::audio::focusPaused());
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_TRUE(pollAndFrame());
    EXPECT_FALSE(engine::audio::focusPaused());

    render::Image8 img;  // frames are drawn through the window as well
    ASSERT_TRUE(renderer->capture(img));
    EXPECT_EQ(img.width, 800);
    EXPECT_EQ(img.height, 600);
}

TEST_F(WindowTest, LosingFocusWhileHoldingAButtonDoesNotClickIt) {
    engine::ui::UiSystem ui;
    engine.addModule(&ui);
    auto* canvas = engine.world().createObject("Canvas");
    canvas->addComponent<engine::ui::Canvas>();
    auto* o = engine.world().createObject("Button", canvas);
    o->addComponent<engine::ui::RectTransform>()->sizeDelta = {800, 600};  // the whole window
    o->addComponent<engine::ui::Image>();
    int clicks = 0;
    o->addComponent<engine::ui::Button>()->addListener([&] { ++clicks; });
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 400;
    press.button.y = 300;
    // The button covers the window, so the press at its middle, (400, 300), lands on it.
    push(press);
    ASSERT_TRUE(pollAndFrame());
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // Losing the focus lets go of the pointer. A release counted at (400, 300) would complete a
    // click, so the count has to stay 0.
    ASSERT_TRUE(pollAndFrame());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(o->getComponent<engine::ui::Button>()->pressed());
    // The UiSystem is a local that dies when the test ends, before the fixture's engine, so the
    // engine has to let go of its pointer first.
    engine.removeModule(&ui);
}

TEST_F(WindowTest, TheFirstFingerIsThePointerAndEachFurtherOneTakesAFreeTouchSlot) {
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;  // SDL gives fingers as fractions of the window
        e.tfinger.y = y;
        return e;
    };
    // Roles follow the order of arrival, not the ids: finger 7 becomes the pointer, 3 takes touch
    // slot 0 and 9 takes slot 1.
    push(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    push(finger(SDL_FINGERDOWN, 3, 0.75f, 0.5f));
    push(finger(SDL_FINGERDOWN, 9, 0.5f, 0.25f));
    ASSERT_TRUE(pollAndFrame());
    const engine::Input& in = engine.input();
    EXPECT_TRUE(in.pointerPressed());
    // 0.25 of 800 is 200 and 0.5 of 600 is 300; the other two fingers land at (600, 300) and (400,
    // 150) in the same way.
    EXPECT_EQ(in.pointerPosition(), glm::vec2(200, 300));
    EXPECT_TRUE(in.touch(0).pressed);
    EXPECT_EQ(in.touch(0).position, glm::vec2(600, 300));
    EXPECT_TRUE(in.touch(1).pressed);
    EXPECT_EQ(in.touch(1).position, glm::vec2(400, 150));

    push(finger(SDL_FINGERUP, 3, 0.75f, 0.5f));       // slot 0 frees up ...
    push(finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f));    // ... while the finger in slot 1 moves
    push(finger(SDL_FINGERMOTION, 7, 0.375f, 0.5f));  // and the pointer's finger moves
    ASSERT_TRUE(pollAndFrame());
    EXPECT_TRUE(in.touch(0).released);
    // Finger 9 stays in slot 1 although slot 0 is free now: a finger keeps its slot until it
    // lifts.
    EXPECT_EQ(in.touch(1).position, glm::vec2(400, 300));
    EXPECT_TRUE(in.touch(1).held);
    EXPECT_EQ(in.pointerPosition(), glm::vec2(300, 300));
    EXPECT_TRUE(in.pointerHeld());
    push(finger(SDL_FINGERDOWN, 11, 0.1f, 0.1f));     // a new finger takes the free slot 0
    ASSERT_TRUE(pollAndFrame());
    EXPECT_TRUE(in.touch(0).pressed);
    EXPECT_EQ(in.touch(0).position, glm::vec2(80, 60));

    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));  // every finger lets go, off the screen
    ASSERT_TRUE(pollAndFrame());
    EXPECT_FALSE(in.pointerHeld());
    for (int slot : {0, 1}) {
        EXPECT_FALSE(in.touch(slot).held);
        // The last real positions were (80, 60) and (400, 300), so (-1, -1) shows that the release
        // moved both touches off the screen.
        EXPECT_EQ(in.touch(slot).position, glm::vec2(-1, -1));
    }
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_TRUE(pollAndFrame());
}

TEST_F(WindowTest, AControllerPluggedInWhileRunningDrivesTheInput) {
    // A virtual controller, as SDL offers for tests: it comes and goes like a real one, through
    // the same device and motion events. The offscreen window never has the focus, which SDL asks
    // of a window before it passes a controller's motion on.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The result is a device index, negative on failure. The last argument asks for no hats, so
    // the d-pad below is made of plain buttons.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // A guard, so the device is detached on an early return from a failed ASSERT as well. As a
    // local it goes before the fixture's window does.
    struct Detach {
        int device;
        ~Detach() { SDL_JoystickDetachVirtual(device); }
    } detach{device};
    ASSERT_TRUE(pollAndFrame());  // the window opens it as it arrives
    // SDL finds a joystick by its instance id only once it has been opened. The test does not open
    // it, so a null here means that the window did not either.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr) << "the window did not open the controller";

    // Values set on a virtual joystick take effect when SDL next updates its joysticks, so nothing
    // can be checked before the next poll.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), 0) << SDL_GetError();
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -16384), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1), 0);
    ASSERT_TRUE(pollAndFrame());
    const engine::Input& in = engine.input();
    EXPECT_NEAR(in.axis(engine::GamepadAxis::TriggerRight), 1.f, 1e-3f);
    // -16384 is half of the negative range; the tolerance covers dividing by 32767 as well as by
    // 32768. SDL counts up as negative on Y, so -32768 has to come out as +1.
    EXPECT_NEAR(in.axis(engine::GamepadAxis::LeftX), -0.5f, 1e-3f);
    EXPECT_NEAR(in.axis(engine::GamepadAxis::LeftY), 1.f, 1e-3f) << "a stick pushed up reads +1, as the up arrow";
    EXPECT_TRUE(in.buttonDown(engine::GamepadButton::A));

    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1), 0);
    ASSERT_TRUE(pollAndFrame());
    EXPECT_FALSE(in.button(engine::GamepadButton::A));
    EXPECT_TRUE(in.buttonDown(engine::GamepadButton::DpadDown));
}

TEST_F(WindowTest, EscapeIsAKeyForTheGame) {
    push(key(SDL_SCANCODE_ESCAPE, true));
    EXPECT_TRUE(pollAndFrame());
    EXPECT_TRUE(engine.input().keyDown(engine::Key::Escape));
}

TEST_F(WindowTest, ClosingTheWindowQuits) {
    // The first poll has to answer true, so that the false below can be put down to the quit
    // event.
    ASSERT_TRUE(pollAndFrame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(pollAndFrame());
}

}  // namespace
