#pragma once
// Offscreen: an OpenGL 3.3 core context on EGL with no surface and no display server at all, for
// rendering headless. Frames stay in the renderer's framebuffer. Nothing on the screen ever waits
// for a frame, so present() does: it keeps at most two frames queued in the driver, which would
// otherwise take every frame submitted and grow without bound. Internal to engine/render.
#include <memory>
#include <string>

#include "engine/render/surface.h"

namespace engine::render {

class Offscreen final : public Surface {
public:
    static std::unique_ptr<Offscreen> open(int width, int height, std::string* error);
    ~Offscreen() override;
    [[nodiscard]] glm::ivec2 size() const override { return size_; }
    /// Fences the frame just drawn and waits for the one before it, so a third frame never starts
    /// while two are still in flight.
    void present(unsigned fbo, glm::ivec2 size) override;

private:
    Offscreen() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    glm::ivec2 size_{0};
    void* inFlight_[2] = {nullptr, nullptr};  // fences of the last two frames, oldest first
};

}  // namespace engine::render
