#pragma once
// The baseline of render_frame: the same frame drawn by a small OpenGL 3.3 program of its own, with
// the fewest GL calls it takes. Everything that does not change is prepared once, up front: the
// meshes at the levels the scene shows, one vertex array per draw call with its instances baked
// in, the shader's uniforms and the sun's fit of its shadow map, the UI's draw list in one buffer
// with its font atlas. A frame is then the shadow map (a clear and one draw call an opaque group),
// state, a clear and one draw call a group.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/png.h"

namespace bench {

class HandDrawnFrame {
public:
    /// Reads the scene (main camera, light, mesh renderers) and the UI draw list that the
    /// engine's last frame built, `width` x `height` pixels. The meshes' textures must be plain.
    bool create(int width, int height, std::string* error);
    void destroy();
    /// Draws the frame into its own framebuffer and waits until it is finished.
    void drawAndWait();
    /// The last frame, rows top first (the engine's capture layout).
    void capture(engine::render::Image8& out) const;
    [[nodiscard]] std::int64_t triangles() const { return triangles_; }
    /// Draw calls of the frame itself, not counting the shadow map's.
    [[nodiscard]] int drawCalls() const { return static_cast<int>(groups_.size() + uiRuns_.size()); }

private:
    struct Group {
        GLuint vao = 0;  // the mesh's buffers and the group's slice of the instances
        GLsizei count = 0, instances = 0;
        bool cull = false, frontClockwise = false, blend = false, shadowed = true;
    };
    struct UiRun {
        GLuint texture = 0;
        GLsizei count = 0;
        std::uintptr_t offset = 0;
    };
    bool buildShadowMap(std::string* error);
    bool buildScene(std::string* error);
    bool buildUi(std::string* error);

    int width_ = 0, height_ = 0;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    GLuint sceneProgram_ = 0, unshadowedProgram_ = 0, uiProgram_ = 0, font_ = 0;
    GLuint shadowProgram_ = 0, shadowTexture_ = 0, shadowFbo_ = 0;
    GLuint instanceBuffer_ = 0, uiVao_ = 0, uiVbo_ = 0, uiEbo_ = 0;
    std::vector<GLuint> meshBuffers_;
    glm::vec3 sky_{0.f};
    std::vector<Group> groups_, casterGroups_;
    std::vector<UiRun> uiRuns_;
    std::int64_t triangles_ = 0;
};

}  // namespace bench
