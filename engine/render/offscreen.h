#pragma once
// Offscreen: an OpenGL 3.3 core context on EGL with no surface and no display server at all, for
// rendering headless. Frames stay in the renderer's framebuffer. Internal to engine/render.
#include <memory>
#include <string>

#include "engine/render/surface.h"

namespace engine::render {

class Offscreen final : public Surface {
public:
    static std::unique_ptr<Offscreen> open(int width, int height, std::string* error);
    ~Offscreen() override;
    [[nodiscard]] glm::ivec2 size() const override { return size_; }
    void present(unsigned, glm::ivec2) override {}

private:
    Offscreen() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    glm::ivec2 size_{0};
};

}  // namespace engine::render
