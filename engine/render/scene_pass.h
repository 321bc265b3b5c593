#pragma once
// Draws the 3D scene: every active MeshRenderer, lit by the main light, seen by a camera. Opaque
// meshes first, then see-through ones blended over them. Internal to engine/render.
#include <epoxy/gl.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/render/meshes.h"
#include "engine/render/textures.h"

namespace engine::render {

class Camera;

class ScenePass {
public:
    bool create(std::string* error);
    void destroy();
    /// Draws into the bound framebuffer, whose size is `screen` pixels. Returns the draw count.
    int draw(const Camera& camera, glm::vec2 screen, TextureCache& textures);

private:
    int drawList(bool transparent, TextureCache& textures);
    MeshSet meshes_;
    GLuint program_ = 0;
    GLint uMvp_ = -1, uModel_ = -1, uNormal_ = -1, uUv_ = -1, uColor_ = -1, uLightDir_ = -1, uLightColor_ = -1,
          uAmbient_ = -1, uUnlit_ = -1, uEye_ = -1, uSky_ = -1, uFog_ = -1, uTex_ = -1;
    glm::mat4 viewProjection_{1.f};
};

}  // namespace engine::render
