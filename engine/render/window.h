#pragma once
// Window: the game's resizable SDL window with its OpenGL 3.3 core context. pollEvents() turns the
// window's events into engine input (keys, mouse, the first touch as the pointer and further
// touches, game controllers), follows
// resizes into the screen size, and, when the window loses focus, pauses the audio and lets go of
// every held key and button, so nothing sticks after switching windows.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/input.h"
#include "engine/render/surface.h"

struct SDL_Window;
union SDL_Event;

namespace engine::render {

class Window final : public Surface {
public:
    /// Opens the window; null with a message when there is no display or no OpenGL 3.3.
    static std::unique_ptr<Window> open(const std::string& title, int width, int height, std::string* error);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles every pending event. False once the player closed the window. Escape is a key like
    /// any other: the game decides what it does.
    bool pollEvents();
    /// Real seconds since the previous call (the first call answers 1/60).
    double frameDelta();

    [[nodiscard]] glm::ivec2 size() const override;
    void present(unsigned fbo, glm::ivec2 size) override;
    [[nodiscard]] bool focused() const { return focused_; }

private:
    Window() = default;
    void handle(const SDL_Event& e);
    void openController(int index);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::uint64_t lastTicks_ = 0;
    bool quit_ = false;
    bool focused_ = true;
    std::int64_t finger_ = -1;  // the touch that drives the pointer
    std::array<std::int64_t, Input::kTouchSlots> touchFingers_{-1, -1, -1, -1};  // the finger in each touch slot
};

}  // namespace engine::render
