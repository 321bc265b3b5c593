/*
 * Opens the SDL window with its GL context, feeds its events to the engine's input queue and shows
 * finished frames. pollEvents drains SDL's queue through handle, which converts keys, controllers,
 * mouse and touch into engine values and pixel coordinates, and follows focus, size and quit
 * requests on the way. present scales the renderer's framebuffer onto the window and swaps.
 * finger_ and touchFingers_ carry touch state from one event to the next, so that a finger keeps
 * its role until it lifts or the focus is lost.
 */
#include "engine/render/window.h"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>
#endif
#include "engine/render/gl_api.h"

#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/os/platform.h"

// A slot beyond the listed initial values would start at 0, which reads as held by finger 0, since
// only a negative value means free.
static_assert(engine::Input::kTouchSlots == 4, "Window::touchFingers_ starts with one -1 per slot");

namespace engine::render {

namespace {

// Scancodes name physical positions, so W, A, S and D stay in the same place on other keyboard
// layouts.
std::optional<Key> keyOf(SDL_Scancode s) {
    // Relies on Key::Num1 to Num9 being consecutive, as SDL's codes are: 3 becomes Num1 + 2. SDL
    // places 0 after 9, so that digit has its own case.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_W: return Key::W;
        case SDL_SCANCODE_A: return Key::A;
        case SDL_SCANCODE_S: return Key::S;
        case SDL_SCANCODE_D: return Key::D;
        case SDL_SCANCODE_E: return Key::E;
        case SDL_SCANCODE_F: return Key::F;
        case SDL_SCANCODE_P: return Key::P;
        case SDL_SCANCODE_Q: return Key::Q;
        case SDL_SCANCODE_R: return Key::R;
        case SDL_SCANCODE_M: return Key::M;
        case SDL_SCANCODE_N: return Key::N;
        case SDL_SCANCODE_C: return Key::C;
        case SDL_SCANCODE_0: return Key::Num0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_F1: return Key::F1;
        case SDL_SCANCODE_F12: return Key::F12;
        default: return std::nullopt;
    }
}

// Buttons without a counterpart, such as the guide button, give nullopt and are dropped by handle.
std::optional<GamepadButton> buttonOf(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
        default: return std::nullopt;
    }
}

std::optional<GamepadAxis> axisOf(Uint8 a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::TriggerLeft;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::TriggerRight;
        default: return std::nullopt;
    }
}

}  // namespace

// Returns null with a message on failure. Once w exists, an early return lets its destructor
// release whatever had been made by then.
std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "render: cannot open the game window: " + why;
        return nullptr;
    };
    // Touch drives the pointer through our own touch handling; SDL's mouse copies would click twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        return fail(std::string(SDL_GetError()) + " (is there a display? try --headless)");
    // Loaded once for the process and never unloaded: unloading the driver would leave its few
    // never-freed bytes unattributable for the leak checker.
    static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    // The static result holds for the process: after one failed load, later calls end here without
    // trying again.
    if (!glLoaded) return fail(std::string("no OpenGL library: ") + SDL_GetError());
    std::unique_ptr<Window> w(new Window());
#if defined(__EMSCRIPTEN__)
    // A browser offers WebGL2, which is OpenGL ES 3.0; a desktop core request fails there.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    // The page sizes the canvas (its pixel ratio and render scale); SDL must not resize it.
    constexpr Uint32 kResizable = 0;
#else
    // SDL reads these attributes while creating the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    constexpr Uint32 kResizable = SDL_WINDOW_RESIZABLE;
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the frame is drawn in the renderer's framebuffer
    // With high DPI allowed, the drawable can have more pixels than the width and height asked for
    // here, so pixel sizes come from size().
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | kResizable | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) return fail(SDL_GetError());
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
    SDL_GL_SetSwapInterval(1);  // where vsync is not offered this fails harmlessly
    // Opens controllers already plugged in; later ones arrive as events. Opening the same one
    // twice only raises SDL's reference count.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) w->openController(i);
    // Gives the engine a pixel size before any resize event has come in.
    const glm::ivec2 s = w->size();
    os::setScreenSize(s.x, s.y);
    // Taken last, so the first frameDelta does not include the time spent opening the window.
    w->lastTicks_ = SDL_GetPerformanceCounter();
    return w;
}

// The null checks matter for a window that open gave up on halfway. The context goes before the
// window it was made for.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);  // video stays up with the GL library (see open)
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
#if defined(__EMSCRIPTEN__)
    // The canvas's drawing buffer, as the page last sized it.
    emscripten_get_canvas_element_size("#canvas", &w, &h);
#else
    SDL_GL_GetDrawableSize(window_, &w, &h);
#endif
    return {w, h};
}

// Takes SDL's device index, not the instance ID that later events carry. SDL reports axes and
// buttons only for controllers that have been opened.
void Window::openController(int index) {
    if (SDL_IsGameController(index)) SDL_GameControllerOpen(index);  // closed with the subsystem
}

// Empties the whole queue even after a quit request. Nothing here clears quit_, so once false is
// returned it stays false.
bool Window::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    return !quit_;
}

// Seconds since the previous call, or since open for the first. If the counter has not advanced, a
// sixtieth of a second is returned, so callers get a positive step.
double Window::frameDelta() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double d = static_cast<double>(now - lastTicks_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastTicks_ = now;
    return d > 0 ? d : 1.0 / 60.0;
}

void Window::handle(const SDL_Event& e) {
    Input& in = engine::input();
    // Mouse coordinates are window points; the screen is drawable pixels (they differ on high DPI).
    auto toPixels = [&](float x, float y) {
        // In a window 800 points wide with a 1600 pixel drawable, x = 400 becomes 800. The floor
        // of 1 avoids dividing by a zero window size.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        const glm::ivec2 s = size();
        return glm::vec2(x * static_cast<float>(s.x) / static_cast<float>(std::max(ww, 1)),
                         y * static_cast<float>(s.y) / static_cast<float>(std::max(wh, 1)));
    };
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focused_ = false;
                // Off the screen first, so letting go of a held button is no click on it.
                in.queuePointer({-1.f, -1.f}, std::nullopt);
                // Held touch slots end off the screen in the same way and are freed. A finger
                // still down afterwards matches neither finger_ nor a slot, so its motion and lift
                // are ignored until it touches again.
                for (int i = 0; i < Input::kTouchSlots; ++i) {
                    if (touchFingers_[static_cast<std::size_t>(i)] >= 0) in.queueTouch(i, {-1.f, -1.f}, std::nullopt);
                    touchFingers_[static_cast<std::size_t>(i)] = -1;
                }
                // The key-up of a key held now may go to another window, which would leave it
                // stuck down here.
                in.queueReleaseAll();
                finger_ = -1;
                audio::setFocusPaused(true);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focused_ = true;
                audio::setFocusPaused(false);
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                // The event's own numbers are window points, so the pixel size is asked for again.
                const glm::ivec2 s = size();
                os::setScreenSize(s.x, s.y);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped: a held key counts as one press.
            if (e.key.repeat) break;
            if (auto k = keyOf(e.key.keysym.scancode)) in.queueKey(*k, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // No button value means the pointer moved and its pressed state is unchanged.
            in.queuePointer(toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), std::nullopt);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            in.queuePointer(toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                            e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // The first finger down is the pointer until it lifts; each further one takes a free
            // touch slot until it lifts (fingers beyond the slots are ignored).
            if (e.type == SDL_FINGERDOWN) in.noteTouch();
            // Signed, because finger_ and touchFingers_ mark "no finger" with -1.
            const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
            // Claimed before the test below, so this same touch already goes out as the pointer's
            // press. Say finger 7 lands, then 9: 7 is the pointer and 9 takes slot 0. If 7 lifts,
            // 9 stays in its slot and the next finger down becomes the pointer.
            if (e.type == SDL_FINGERDOWN && finger_ < 0) finger_ = id;
            const glm::ivec2 s = size();
            // SDL gives touch positions as shares of the window, so 0.25 across 1600 pixels is
            // 400; toPixels is not needed.
            const glm::vec2 p{e.tfinger.x * static_cast<float>(s.x), e.tfinger.y * static_cast<float>(s.y)};
            // Motion carries no button change, a touch is a press and a lift is a release.
            const std::optional<bool> button =
                e.type == SDL_FINGERMOTION ? std::nullopt : std::optional<bool>(e.type == SDL_FINGERDOWN);
            if (id == finger_) {
                in.queuePointer(p, button);
                if (e.type == SDL_FINGERUP) finger_ = -1;
                break;
            }
            int slot = -1;
            for (int i = 0; i < Input::kTouchSlots; ++i)
                if (touchFingers_[static_cast<std::size_t>(i)] == id) slot = i;
            // Only a new touch may claim a slot. Otherwise an ignored finger would take one over
            // in mid-drag, without a press, as soon as it came free.
            if (slot < 0 && e.type == SDL_FINGERDOWN)
                for (int i = 0; i < Input::kTouchSlots && slot < 0; ++i)
                    if (touchFingers_[static_cast<std::size_t>(i)] < 0) slot = i;
            if (slot < 0) break;
            // On a lift the slot is freed at once, but its number is still in slot, so the release
            // below reaches the right one.
            touchFingers_[static_cast<std::size_t>(slot)] = e.type == SDL_FINGERUP ? -1 : id;
            in.queueTouch(slot, p, button);
            break;
        }
        // For this event SDL fills which with the device index, which is what openController
        // expects.
        case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
        case SDL_CONTROLLERAXISMOTION:
            if (auto a = axisOf(e.caxis.axis)) {
                float v = static_cast<float>(e.caxis.value) / 32767.f;
                // Sticks read +1 up, as the keyboard's up arrow does; SDL reads them +1 down.
                if (*a == GamepadAxis::LeftY || *a == GamepadAxis::RightY) v = -v;
                // The lowest raw value, -32768, divides to slightly below -1, and a flipped stick
                // to slightly above 1, hence the clamp. Triggers run from 0 to 1.
                in.queueAxis(*a, std::clamp(v, -1.f, 1.f));
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = buttonOf(e.cbutton.button)) in.queueButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default: break;
    }
}

// Stretches the frame to the window's current size, so the two may differ, for instance just after
// a resize. Framebuffer 0 is the window's own.
void Window::present(unsigned fbo, glm::ivec2 s) {
    const glm::ivec2 win = size();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, s.x, s.y, 0, 0, win.x, win.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Leaves the window's framebuffer bound for reading and drawing, so the next frame has to bind
    // its own before it draws.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine::render
