/*
 * Draws the engine's current scene and UI with hand-written OpenGL, as a yardstick for the
 * engine's own frame. Setup reads the live camera, mesh renderers and ImGui draw data once, sorts
 * the meshes into groups that one instanced call can draw, and stores everything in static
 * buffers. Drawing then only walks those groups: the shadow casters into a depth map, the scene
 * into an offscreen framebuffer, the UI on top. Setup therefore needs a current GL context and an
 * engine frame already drawn, and later changes to the scene do not show. What this simple path
 * cannot reproduce, such as textured meshes or clipped UI, makes setup fail instead of drawing
 * something different.
 */
#include "bench/render_frame/hand_drawn_frame.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/ground_cut.h"
#include "engine/render/gl_util.h"
#include "engine/render/meshes.h"
#include "engine/render/scene_pass.h"
#include "engine/render/shadow_map.h"

namespace bench {

namespace render = engine::render;

namespace {

// The scene shader's per-instance attributes, as its vertex stage reads them (locations 3..11).
struct Instance {
    // The vertex arrays address this struct as nine consecutive vec4s: the matrix takes locations
    // 3 to 6, the normal rows 7 to 9, the colour 10 and uv 11. Reordering or adding a field shifts
    // every location after it.
    glm::mat4 model;
    // Rows of the normal matrix. Their spare w components carry data: the first holds the unlit
    // flag, the second the ground cut height.
    glm::vec4 normal[3];
    glm::vec4 color;
    glm::vec4 uv;
};

// The UI shader of the engine's UI backend, in GLSL 3.30.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 Position;
layout(location = 1) in vec2 UV;
layout(location = 2) in vec4 Color;
uniform mat4 ProjMtx;
out vec2 Frag_UV;
out vec4 Frag_Color;
void main() {
    Frag_UV = UV;
    Frag_Color = Color;
    gl_Position = ProjMtx * vec4(Position.xy, 0, 1);
}
)";
const char* kUiFragment = R"(#version 330 core
uniform sampler2D Texture;
in vec2 Frag_UV;
in vec4 Frag_Color;
out vec4 Out_Color;
void main() { Out_Color = Frag_Color * texture(Texture, Frag_UV.st); }
)";

// Always returns false, so a setup step can report and leave in one statement. A null error drops
// the message.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = "hand-drawn frame: " + why;
    return false;
}

// Leaves the new texture bound on the active unit. Only level 0 is uploaded, so the filter must be
// one without mipmaps, or the texture would be incomplete.
GLuint texture(int w, int h, const void* rgba, GLint filter) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

}  // namespace

// Builds the target, then the shadow map, scene and UI in that order, stopping at the first step
// that fails. The UI step adds to the triangle count the scene step started.
bool HandDrawnFrame::create(int width, int height, std::string* error) {
    width_ = width;
    height_ = height;
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail(error, "incomplete framebuffer");
    return buildShadowMap(error) && buildScene(error) && buildUi(error);
}

// Makes the depth-only target of the sun's pass and the program that fills it. The size comes from
// the engine's constant, so both frames rasterise the same number of shadow texels.
bool HandDrawnFrame::buildShadowMap(std::string* error) {
    shadowProgram_ = render::gl::program(render::shadowVertexSource(), render::shadowFragmentSource(), error);
    if (!shadowProgram_) return false;
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, render::kShadowMapSize, render::kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With comparison on, a lookup returns the result of testing a reference depth against the
    // stored one, not the depth itself. Linear filtering then blends the results of neighbouring
    // texels, which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Lookups outside the map read depth 1. Any reference up to 1 passes the less-or-equal test,
    // so whatever lies beyond the map counts as lit.
    const float farthest[4] = {1.f, 1.f, 1.f, 1.f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farthest);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // The framebuffer has no colour attachment, so colour drawing and reading are turned off.
    // OpenGL 3.3 would otherwise report it as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail(error, "incomplete shadow map");
    return true;
}

// Turns the active mesh renderers into sorted groups of instances. Each mesh gets its level and
// flags from the engine's own helpers, these are packed into a sort key, and each run of equal
// keys becomes one draw call with its own vertex array.
bool HandDrawnFrame::buildScene(std::string* error) {
    const render::Camera* cam = render::Camera::main();
    if (!cam) return fail(error, "the scene has no camera");
    // Only plain meshes: the shader without the texture lookup; and without the shadow map's for
    // meshes beyond the shadows' reach and unlit ones.
    sceneProgram_ = render::gl::program(render::ScenePass::vertexSource(), render::ScenePass::fragmentSource(false), error);
    if (!sceneProgram_) return false;
    unshadowedProgram_ =
        render::gl::program(render::ScenePass::vertexSource(), render::ScenePass::fragmentSource(false, false), error);
    if (!unshadowedProgram_) return false;

    // The shadow map's fit comes first: it picks the meshes that cast into the map.
    const render::SceneConstants constants =
        render::SceneConstants::of(*cam, {static_cast<float>(width_), static_cast<float>(height_)});
    if (!constants.shadows) return fail(error, "the scene's light casts no shadows");

    // Instances in the engine's draw order: see-through last, then what lies flat (highest first,
    // the ground last), then beyond the shadows, mirrored, level, mesh; scene order within a group. The casters
    // follow, in the same order at their own levels.
    struct Item {
        // Bits 0 to 3 hold the mesh, 4 to 7 the level, 8 mirrored, 9 unshadowed, 10 flat and 11
        // see-through. The highest bits weigh most in the sort, so their places set the draw order
        // as well as the grouping.
        std::uint32_t key;
        // Compared only between equal keys: minus the top height for flat meshes, 0 for the
        // others.
        float order;
        // Position in scene order. It breaks the last ties, so the result is fixed although
        // std::sort is not stable.
        std::uint32_t index;
        Instance instance;
    };
    std::vector<Item> items, casters;
    const glm::vec3 eye = cam->transform().position();
    // Pixels that one metre covers at a distance of one metre. With a height of 720 and a field of
    // view of 60 degrees this is 360 / tan(30°), about 624.
    const float pixelsPerMetre = static_cast<float>(height_) * 0.5f / std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    // The ground and what lies flat on it cast nothing into the map.
    render::ShadowGround ground;
    ground.reset(eye);
    // A pass of its own over the opaque meshes, so the ground has been offered every candidate
    // before the next loop asks what lies flat on it.
    for (const render::MeshRenderer* r : render::MeshRenderer::active())
        if (r->color.a >= 1.f)
            ground.consider(constants.shadow, r->mesh,
                            glm::scale(glm::translate(r->transform().localToWorld(), r->center), r->size));
    for (const render::MeshRenderer* r : render::MeshRenderer::active()) {
        // Fully transparent meshes leave no mark on the picture, so they take neither an instance
        // nor an index.
        if (r->color.a <= 0.f) continue;
        if (!r->texture.empty()) return fail(error, "textured meshes are not drawn here");
        // A mesh vertex is scaled by size first, then moved by center, and only then taken through
        // the object's transform.
        const glm::mat4 model = glm::scale(glm::translate(r->transform().localToWorld(), r->center), r->size);
        const glm::mat3 m3(model);
        // The inverse transpose keeps normals perpendicular to their surfaces under uneven
        // scaling, such as a road box of 6 by 0.02 by 10.
        const glm::mat3 n = glm::transpose(glm::inverse(m3));
        Instance in;
        in.model = model;
        // glm indexes columns first, so n[0][row], n[1][row], n[2][row] gathers one row. The
        // fourth component stays free for the flags below.
        for (int row = 0; row < 3; ++row) in.normal[row] = {n[0][row], n[1][row], n[2][row], 0.f};
        in.normal[0].w = r->unlit ? 1.f : 0.f;
        // Nothing here is sunk into the ground, so the engine cuts nothing (the benchmark checks it):
        // every mesh is drawn whole, its clip plane out of reach.
        in.normal[1].w = render::kNoGroundCut;
        in.color = {r->color.r, r->color.g, r->color.b, r->color.a};
        in.uv = {r->mainTextureScale, r->mainTextureOffset};
        int level = render::levelFor(r->mesh, model, eye, pixelsPerMetre, cam->nearClip);
        // This changes the visible level only. The caster's level is worked out separately below,
        // so one mesh can be drawn at two levels of detail.
        if (constants.beyondShadowReach(model)) level = render::farLevel(r->mesh, level);
        // A negative determinant, as from a scale of (-1, 1, 1), reverses the winding of the
        // triangles. Such instances need the opposite front face, so they cannot share a draw call
        // with the others.
        const auto mirrored = static_cast<std::uint32_t>(glm::determinant(m3) < 0.f) << 8;
        float top = 0.f;
        const bool flat = r->color.a >= 1.f && ground.liesFlat(r->mesh, model, &top);
        const bool unshadowed = r->unlit || !constants.shadowsReach(model);
        // An opaque, shadowed mesh numbered 2 at level 1 gets 16 + 2 = 18. See-through, it gets
        // 2048 + 18 = 2066, which sorts after every opaque key, as those stay below 2048.
        const std::uint32_t key = (static_cast<std::uint32_t>(r->color.a < 1.f) << 11) |
                                  (static_cast<std::uint32_t>(flat) << 10) | (static_cast<std::uint32_t>(unshadowed) << 9) |
                                  mirrored | (static_cast<std::uint32_t>(level) << 4) | static_cast<std::uint32_t>(r->mesh);
        const auto index = static_cast<std::uint32_t>(items.size());
        // Negating the height puts the highest first: tops of 0.035 and 0.02 sort as -0.035 and
        // -0.02. What lies beneath then fails the depth test and is not shaded.
        items.push_back({key, flat ? -top : 0.f, index, in});
        const int casterLevel = render::shadowCasterLevel(constants.shadow, r->mesh, model);
        // A negative level means the mesh casts nothing into the map. The caster's key leaves out
        // the see-through, flat and unshadowed bits, since the depth pass treats all casters
        // alike, so more of them share a call.
        if (r->castShadows && r->color.a >= 1.f && casterLevel >= 0 && !flat)
            casters.push_back({mirrored | (static_cast<std::uint32_t>(casterLevel) << 4) | static_cast<std::uint32_t>(r->mesh),
                               0.f, index, in});
    }
    // Indices are unique within a list, so no two items compare equal and the order is the same on
    // every run.
    const auto byKey = [](const Item& a, const Item& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.order != b.order ? a.order < b.order : a.index < b.index;
    };
    std::sort(items.begin(), items.end(), byKey);
    std::sort(casters.begin(), casters.end(), byKey);
    // One buffer holds the visible instances, then the casters. A mesh that is both seen and
    // casting is stored twice, because the two lists are grouped differently.
    std::vector<Instance> instances;
    for (const Item& i : items) instances.push_back(i.instance);
    for (const Item& i : casters) instances.push_back(i.instance);
    glGenBuffers(1, &instanceBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STATIC_DRAW);

    // The buffers of one mesh at one level, made when a group first needs them and shared by the
    // later groups of both passes.
    struct Uploaded {
        GLuint vbo = 0, ebo = 0;
        GLsizei count = 0;
        bool twoSided = false;
    };
    // Indexed by mesh number and level, so a mesh numbered 4 or higher needs a larger table. The
    // table is local; the buffer names live on in meshBuffers_ for destroy().
    Uploaded uploaded[4][render::kMaxLevels] = {};
    // One vertex array a group: the mesh's buffers and the group's slice of the instances.
    const auto addGroups = [&](const std::vector<Item>& list, std::size_t base, std::vector<Group>& groups) {
        // Each turn takes one run of equal keys, from i up to but not including j. Keys 18, 18,
        // 18, 34 give a group of three starting at 0 and a group of one starting at 3.
        for (std::size_t i = 0; i < list.size();) {
            std::size_t j = i;
            while (j < list.size() && list[j].key == list[i].key) ++j;
            const std::uint32_t key = list[i].key;
            const auto mesh = static_cast<render::Mesh>(key & 0xf);
            const int level = static_cast<int>((key >> 4) & 0xf);
            Uploaded& u = uploaded[key & 0xf][level];
            // GL never hands out buffer name 0, so 0 marks a mesh level that is not uploaded yet.
            if (!u.vbo) {
                glBindVertexArray(0);  // binding an element buffer would change the bound array's
                const render::MeshData d = render::meshData(mesh, level);
                glGenBuffers(1, &u.vbo);
                glBindBuffer(GL_ARRAY_BUFFER, u.vbo);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(render::MeshVertex)),
                             d.vertices.data(), GL_STATIC_DRAW);
                glGenBuffers(1, &u.ebo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u.ebo);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(unsigned)),
                             d.indices.data(), GL_STATIC_DRAW);
                u.count = static_cast<GLsizei>(d.indices.size());
                u.twoSided = d.twoSided;
                meshBuffers_.push_back(u.vbo);
                meshBuffers_.push_back(u.ebo);
            }
            Group g;
            glGenVertexArrays(1, &g.vao);
            // The vertex array records the element buffer and, for each attribute, the array
            // buffer bound when its pointer is set. Drawing a group later needs only this one
            // bind.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, u.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u.ebo);
            const auto stride = static_cast<GLsizei>(sizeof(render::MeshVertex));
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(render::MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(render::MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(render::MeshVertex, uv)));
            // The attribute pointers set from here on must refer to the instance buffer; those
            // above keep the mesh's buffer.
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
            for (GLuint a = 0; a < 9; ++a) {
                glEnableVertexAttribArray(3 + a);
                // glDrawElementsInstanced starts at instance 0, so the group's first instance is
                // built into the offset. An Instance is 9 * 16 = 144 bytes: with base 0, i = 3 and
                // a = 4 the offset is 432 + 64 = 496, the first normal row of the fourth instance.
                glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>((base + i) * sizeof(Instance) + a * sizeof(glm::vec4)));
                // A divisor of 1 moves the attribute on once per instance instead of once per
                // vertex.
                glVertexAttribDivisor(3 + a, 1);
            }
            g.count = u.count;
            g.instances = static_cast<GLsizei>(j - i);
            g.cull = !u.twoSided;
            // The flags come back out of the key, so they hold for every instance of the group.
            // Caster keys lack bits 9 and 11, so those groups read as shadowed and unblended,
            // which the depth pass does not look at.
            g.frontClockwise = (key >> 8) & 1;
            g.blend = (key >> 11) & 1;
            g.shadowed = !((key >> 9) & 1);
            groups.push_back(g);
            i = j;
        }
    };
    addGroups(items, 0, groups_);
    // The casters' instances start right after the visible ones, hence the base. It must match the
    // order in which the instance buffer was filled.
    addGroups(casters, items.size(), casterGroups_);
    // Counts the visible scene only, not the casters. A group of 36 indices and 40 instances adds
    // 12 * 40 = 480.
    for (const Group& g : groups_) triangles_ += static_cast<std::int64_t>(g.count / 3) * g.instances;
    glBindVertexArray(0);

    // The uniforms never change: set once, they stay with the programs.
    sky_ = {cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b};
    // Uniform values belong to a program, so both scene programs need their own copy, each made
    // current before it is set.
    for (const GLuint program : {sceneProgram_, unshadowedProgram_}) {
        render::SceneUniforms uniforms;
        uniforms.locate(program);
        glUseProgram(program);
        uniforms.set(constants);
    }
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram_, "uWorldToClip"), 1, GL_FALSE,
                       glm::value_ptr(constants.shadow.worldToClip));
    glUseProgram(0);
    return true;
}

// Copies the UI of the last engine frame from ImGui's draw data into static buffers. The copy is
// needed because ImGui reuses its lists for the next frame.
bool HandDrawnFrame::buildUi(std::string* error) {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid) return fail(error, "no UI draw list: draw an engine frame first");
    uiProgram_ = render::gl::program(kUiVertex, kUiFragment, error);
    if (!uiProgram_) return false;
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // The pixels stay ImGui's; the upload makes this frame's own copy of the font atlas.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    font_ = texture(w, h, pixels, GL_LINEAR);

    // Every list into one buffer, indices rebased onto it, runs of one texture drawn as one call.
    std::vector<ImDrawVert> vertices;
    std::vector<unsigned> indices;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        // Taken before the list's vertices are appended, so it is the position of the list's first
        // vertex in the shared buffer.
        const auto base = static_cast<unsigned>(vertices.size());
        vertices.insert(vertices.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) return fail(error, "UI callbacks are not drawn here");
            const ImVec4 clip = cmd.ClipRect;
            // The UI is drawn without a scissor, which gives the same picture only if each clip
            // rectangle covers the whole target.
            if (clip.x > 0 || clip.y > 0 || clip.z < static_cast<float>(width_) || clip.w < static_cast<float>(height_))
                return fail(error, "clipped UI is not drawn here");
            // With the font atlas as the only texture accepted, the commands of all lists fit into
            // a single run that starts at offset 0.
            if (cmd.TextureId != io.Fonts->TexID) return fail(error, "UI images are not drawn here");
            if (uiRuns_.empty()) uiRuns_.push_back({font_, 0, 0});
            // If the first list has 100 vertices, index 5 of the second becomes 105, plus the
            // command's own vertex offset.
            for (unsigned e = 0; e < cmd.ElemCount; ++e)
                indices.push_back(base + cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + e)]);
            uiRuns_.back().count += static_cast<GLsizei>(cmd.ElemCount);
        }
    }
    triangles_ += static_cast<std::int64_t>(indices.size() / 3);
    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ImDrawVert)), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &uiEbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // The colour is four bytes; normalising maps 0 to 255 onto 0 to 1 for the shader's vec4.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);

    const float l = 0.f, r = static_cast<float>(width_), t = 0.f, b = static_cast<float>(height_);
    // Maps pixels with the origin at the top left to clip space, column by column. At 1280x720, x
    // = 0 and 1280 become -1 and 1, while y = 0 and 720 become 1 and -1, which turns the picture
    // the right way up.
    const float ortho[16] = {2.f / (r - l), 0, 0, 0, 0, 2.f / (t - b), 0, 0, 0, 0, -1.f, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1.f};
    glUseProgram(uiProgram_);
    glUniformMatrix4fv(glGetUniformLocation(uiProgram_, "ProjMtx"), 1, GL_FALSE, ortho);
    glUniform1i(glGetUniformLocation(uiProgram_, "Texture"), 0);
    glUseProgram(0);
    return true;
}

// Draws the depth map, the scene and the UI, then waits for the GPU. It can be repeated freely,
// since it changes none of the stored groups or buffers.
void HandDrawnFrame::drawAndWait() {
    // The engine's frames run in between on the same context, so the state a frame relies on is
    // set each time; all else was set once.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Clearing depth obeys the depth mask, and the see-through groups of the previous call leave
    // it off. Without this line the clears below would keep old depths.
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    // The sun's depth: the casters, their faces towards the light only.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, render::kShadowMapSize, render::kShadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light a little, so that lit surfaces do not shadow
    // themselves in speckles.
    glPolygonOffset(render::kShadowSlopeBias, render::kShadowConstantBias);
    glUseProgram(shadowProgram_);
    // These mirror the GL state set just above and must start out equal to it, or faces() would
    // skip a change that is needed. They carry over from the depth pass into the scene pass.
    bool cull = false, clockwise = false, blend = false;
    glDisable(GL_CULL_FACE);
    // Face culling and winding change only between groups that differ, in both passes.
    auto faces = [&](const Group& g) {
        if (g.cull != cull) {
            if (g.cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            cull = g.cull;
        }
        if (g.frontClockwise != clockwise) {
            glFrontFace(g.frontClockwise ? GL_CW : GL_CCW);
            clockwise = g.frontClockwise;
        }
    };
    for (const Group& g : casterGroups_) {
        faces(g);
        glBindVertexArray(g.vao);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, g.instances);
    }
    // The offset is for the shadow map only; left on, it would also shift the scene's depths.
    glDisable(GL_POLYGON_OFFSET_FILL);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glClearColor(sky_.x, sky_.y, sky_.z, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Matches the program bound on the next line, so the first switch comes with the first group
    // that differs.
    bool shadowed = true;
    glUseProgram(sceneProgram_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // Back to unit 0, because the UI binds its font texture on the active unit and its sampler
    // reads unit 0.
    glActiveTexture(GL_TEXTURE0);
    for (const Group& g : groups_) {
        faces(g);
        if (g.shadowed != shadowed) {
            glUseProgram(g.shadowed ? sceneProgram_ : unshadowedProgram_);
            shadowed = g.shadowed;
        }
        // Switched on once and never off in this loop: the see-through bit is the highest of the
        // key, so no opaque group follows. Depth writes stop so that see-through meshes do not
        // hide one another, while the opaque ones still cover them.
        if (g.blend && !blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blend = true;
        }
        glBindVertexArray(g.vao);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, g.instances);
    }
    // The UI goes over the whole scene in list order, whatever the depth, and its triangles show
    // with either winding.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that an opaque target stays opaque: drawing 0.5 over 1 gives
    // 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram_);
    glBindVertexArray(uiVao_);
    for (const UiRun& run : uiRuns_) {
        glBindTexture(GL_TEXTURE_2D, run.texture);
        glDrawElements(GL_TRIANGLES, run.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(run.offset));
    }
    glBindVertexArray(0);
    // Returns only when the GPU is done, so a timer around this call measures the whole frame and
    // not just its submission.
    glFinish();
}

// Reads back the last frame drawn, as RGB with the top row first. GL returns the bottom row first,
// so output row 0 of a 720-row picture comes from row 719.
void HandDrawnFrame::capture(render::Image8& out) const {
    out.width = width_;
    out.height = height_;
    out.channels = 3;
    const std::size_t row = static_cast<std::size_t>(width_) * 3;
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // Rows are packed without padding. The default alignment of 4 would pad rows whose width * 3
    // is not a multiple of 4 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, flipped.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    out.pixels.resize(flipped.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * row,
                    flipped.data() + static_cast<std::size_t>(height_ - 1 - y) * row, row);
}

// Frees the GL objects and needs the context they were made in to be current. The delete calls
// ignore the name 0.
void HandDrawnFrame::destroy() {
    for (const Group& g : groups_) glDeleteVertexArrays(1, &g.vao);
    for (const Group& g : casterGroups_) glDeleteVertexArrays(1, &g.vao);
    groups_.clear();
    casterGroups_.clear();
    if (!meshBuffers_.empty()) glDeleteBuffers(static_cast<GLsizei>(meshBuffers_.size()), meshBuffers_.data());
    meshBuffers_.clear();
    const GLuint buffers[] = {instanceBuffer_, uiVbo_, uiEbo_};
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &uiVao_);
    const GLuint textures[] = {shadowTexture_, font_};
    glDeleteTextures(2, textures);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteProgram(shadowProgram_);
    glDeleteProgram(sceneProgram_);
    glDeleteProgram(unshadowedProgram_);
    glDeleteProgram(uiProgram_);
    glDeleteFramebuffers(1, &fbo_);
    const GLuint renderbuffers[] = {color_, depth_};
    glDeleteRenderbuffers(2, renderbuffers);
}

}  // namespace bench
