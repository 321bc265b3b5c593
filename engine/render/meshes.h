#pragma once
// The built-in meshes on the GPU: one vertex array each (position, normal, uv). Internal.
#include <epoxy/gl.h>

#include <array>

#include "engine/render/mesh_renderer.h"

namespace engine::render {

class MeshSet {
public:
    struct Gpu {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
    };
    void create();
    void destroy();
    [[nodiscard]] const Gpu& get(Mesh m) const { return meshes_[static_cast<std::size_t>(m)]; }

private:
    std::array<Gpu, 4> meshes_{};
};

}  // namespace engine::render
