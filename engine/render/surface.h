#pragma once
// Where finished frames go: a window on the screen or nothing (offscreen). The renderer draws every
// frame into its own framebuffer, so a capture reads the finished frame whatever the surface.
#include <glm/glm.hpp>

namespace engine::render {

class Surface {
public:
    virtual ~Surface() = default;
    /// Drawable size in pixels.
    [[nodiscard]] virtual glm::ivec2 size() const = 0;
    /// Shows the finished frame held in framebuffer `fbo` (`size` pixels big).
    virtual void present(unsigned fbo, glm::ivec2 size) = 0;
};

}  // namespace engine::render
