#pragma once
// Draws the 3D scene: every active MeshRenderer, lit by the main light, seen by a camera. Opaque
// meshes first, then see-through ones blended over them. Renderers sharing a mesh, its level of
// detail and a texture are drawn as one instanced call: on a software rasteriser each call has a
// large fixed cost. Closed meshes are drawn without their back faces, and round ones with fewer
// segments the smaller they are on the screen. Internal to engine/render.
#include "engine/render/gl_api.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/meshes.h"
#include "engine/render/textures.h"

namespace engine::render {

class Camera;

struct DrawOptions;

class ScenePass {
public:
    bool create(std::string* error);
    void destroy();
    /// Draws into the bound framebuffer, whose size is `screen` pixels. Returns the meshes drawn.
    int draw(const Camera& camera, glm::vec2 screen, TextureCache& textures, const DrawOptions& options);
    /// The scene's shader, as its GLSL source (for drawing the same frame by other means).
    [[nodiscard]] static const char* vertexSource();
    [[nodiscard]] static const char* fragmentSource();
    /// Draw calls and triangles submitted in the last frame.
    [[nodiscard]] int calls() const { return calls_; }
    [[nodiscard]] std::int64_t triangles() const { return triangles_; }

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 normal[3];  // rows of the normal matrix; normal[0].w holds the unlit flag
        glm::vec4 color;
        glm::vec4 uv;  // scale xy, offset zw
    };
    struct Item {
        std::uint64_t key;  // transparent, mirrored, texture, level, mesh: one group per key
        std::uint32_t index;
    };
    void collect(const Camera& camera, glm::vec2 screen, TextureCache& textures, bool levelOfDetail);
    MeshSet meshes_;
    GLuint program_ = 0, instanceBuffer_ = 0;
    GLint uViewProjection_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uEye_ = -1, uSky_ = -1,
          uFog_ = -1, uTex_ = -1;
    std::vector<Instance> instances_, sorted_;
    std::vector<Item> items_;
    std::size_t bufferCapacity_ = 0;
    int calls_ = 0;
    std::int64_t triangles_ = 0;
};

}  // namespace engine::render
