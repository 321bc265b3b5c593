#include "engine/render/scene_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_util.h"
#include "engine/render/renderer.h"

namespace engine::render {

namespace {

const char* kVertex = TOVREN_GLSL_HEADER R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;    // 3..6
layout(location = 7) in vec4 iNormal0;  // 7..9, rows of the normal matrix; w of the first is "unlit"
layout(location = 8) in vec4 iNormal1;
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUv;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vColor;
flat out float vUnlit;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    gl_Position = uViewProjection * world;
    vNormal = vec3(dot(iNormal0.xyz, aNormal), dot(iNormal1.xyz, aNormal), dot(iNormal2.xyz, aNormal));
    vec2 uv = aUv * iUv.xy + iUv.zw;
    vUv = vec2(uv.x, 1.0 - uv.y);  // images are stored top row first
    vWorld = world.xyz;
    vColor = iColor;
    vUnlit = iNormal0.w;
}
)";

const char* kFragment = TOVREN_GLSL_HEADER R"(in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec4 vColor;
flat in float vUnlit;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uSky;
uniform vec2 uFog;
out vec4 frag;
void main() {
    vec4 base = vColor * texture(uTex, vUv);
    vec3 c = base.rgb;
    if (vUnlit < 0.5) {
        vec3 n = normalize(vNormal);
        float direct = max(dot(n, -uLightDir), 0.0);
        // Sky light is stronger from above, so sides and undersides read apart.
        vec3 ambient = uAmbient * mix(0.55, 1.0, n.y * 0.5 + 0.5);
        c = base.rgb * (ambient + uLightColor * direct);
    }
    float fog = clamp((length(vWorld - uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    frag = vec4(mix(c, uSky, fog * 0.7), base.a);
}
)";

}  // namespace

const char* ScenePass::vertexSource() { return kVertex; }
const char* ScenePass::fragmentSource() { return kFragment; }

bool ScenePass::create(std::string* error) {
    program_ = gl::program(kVertex, kFragment, error);
    if (!program_) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(program_, n); };
    uViewProjection_ = u("uViewProjection");
    uLightDir_ = u("uLightDir");
    uLightColor_ = u("uLightColor");
    uAmbient_ = u("uAmbient");
    uEye_ = u("uEye");
    uSky_ = u("uSky");
    uFog_ = u("uFog");
    uTex_ = u("uTex");
    meshes_.create();
    glGenBuffers(1, &instanceBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Every mesh's vertex array reads its per-instance attributes from the one instance buffer.
    for (Mesh m : {Mesh::Box, Mesh::Cylinder, Mesh::Plane, Mesh::Sphere})
        for (int level = 0; level < levelCount(m); ++level) {
            glBindVertexArray(meshes_.get(m, level).vao);
            for (GLuint i = 0; i < 9; ++i) {
                const GLuint loc = 3 + i;
                glEnableVertexAttribArray(loc);
                glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(static_cast<std::uintptr_t>(i * sizeof(glm::vec4))));
                glVertexAttribDivisor(loc, 1);
            }
        }
    glBindVertexArray(0);
    instances_.reserve(512);
    sorted_.reserve(512);
    items_.reserve(512);
    return true;
}

void ScenePass::destroy() {
    meshes_.destroy();
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    instanceBuffer_ = 0;
    if (program_) glDeleteProgram(program_);
    program_ = 0;
}

void ScenePass::collect(const Camera& camera, glm::vec2 screen, TextureCache& textures, bool levelOfDetail) {
    instances_.clear();
    items_.clear();
    const glm::vec3 eye = camera.transform().position();
    // Pixels a metre covers one metre ahead of the camera.
    const float pixelsPerMetre = screen.y * 0.5f / std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    for (const MeshRenderer* r : MeshRenderer::active()) {
        if (r->color.a <= 0.f) continue;
        const glm::mat4 model = glm::scale(glm::translate(r->transform().localToWorld(), r->center), r->size);
        const glm::mat3 m3(model);
        const glm::mat3 n = glm::transpose(glm::inverse(m3));
        const int level = levelOfDetail ? levelFor(r->mesh, model, eye, pixelsPerMetre, camera.nearClip) : 0;
        // A mirroring scale turns the winding over; such meshes are drawn with the other front face.
        const bool mirrored = glm::determinant(m3) < 0.f;
        Instance in;
        in.model = model;
        for (int row = 0; row < 3; ++row) in.normal[row] = {n[0][row], n[1][row], n[2][row], 0.f};
        in.normal[0].w = r->unlit ? 1.f : 0.f;
        in.color = {r->color.r, r->color.g, r->color.b, r->color.a};
        in.uv = {r->mainTextureScale, r->mainTextureOffset};
        const GLuint tex = textures.get(r->texture);
        const std::uint64_t key = (static_cast<std::uint64_t>(r->color.a < 1.f) << 41) |
                                  (static_cast<std::uint64_t>(mirrored) << 40) | (static_cast<std::uint64_t>(tex) << 8) |
                                  (static_cast<std::uint64_t>(level) << 4) | static_cast<std::uint64_t>(r->mesh);
        items_.push_back({key, static_cast<std::uint32_t>(instances_.size())});
        instances_.push_back(in);
    }
    // Grouped by key; within a group, scene order is kept (the sort is on key, then index).
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });
    sorted_.resize(instances_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) sorted_[i] = instances_[items_[i].index];
}

int ScenePass::draw(const Camera& camera, glm::vec2 screen, TextureCache& textures, const DrawOptions& options) {
    collect(camera, screen, textures, options.levelOfDetail);
    calls_ = 0;
    triangles_ = 0;
    glUseProgram(program_);
    const glm::mat4 vp = camera.viewProjection(screen);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    const Light* light = Light::main();
    const glm::vec3 dir = light ? light->transform().forward() : glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));
    const float k = light ? light->intensity : 1.f;
    const Color lc = light ? light->color : Color{1.f, 1.f, 1.f, 1.f};
    const Color amb = light ? light->ambient : Color{0.45f, 0.48f, 0.52f, 1.f};
    glUniform3f(uLightDir_, dir.x, dir.y, dir.z);
    glUniform3f(uLightColor_, lc.r * k, lc.g * k, lc.b * k);
    glUniform3f(uAmbient_, amb.r, amb.g, amb.b);
    const glm::vec3 eye = camera.transform().position();
    glUniform3f(uEye_, eye.x, eye.y, eye.z);
    const Color& sky = camera.backgroundColor;
    glUniform3f(uSky_, sky.r, sky.g, sky.b);
    glUniform2f(uFog_, camera.farClip * 0.15f, camera.farClip * 0.6f);

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    if (sorted_.size() > bufferCapacity_) {  // grows rarely; otherwise the buffer is rewritten in place
        bufferCapacity_ = std::max<std::size_t>(sorted_.size() * 2, 256);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_ * sizeof(Instance)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sorted_.size() * sizeof(Instance)), sorted_.data());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glCullFace(GL_BACK);
    bool blending = false;
    bool culling = false;
    GLenum frontFace = GL_CCW;
    glDisable(GL_CULL_FACE);
    glFrontFace(frontFace);
    for (std::size_t i = 0; i < items_.size();) {
        std::size_t j = i;
        while (j < items_.size() && items_[j].key == items_[i].key) ++j;
        const std::uint64_t key = items_[i].key;
        if ((key >> 41) && !blending) {  // see-through groups sort last
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>((key >> 8) & 0xffffffffu));
        const MeshSet::Gpu& g = meshes_.get(static_cast<Mesh>(key & 0xf), static_cast<int>((key >> 4) & 0xf));
        if (const bool cull = options.cullBackFaces && !g.twoSided; cull != culling) {
            if (cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            culling = cull;
        }
        if (const GLenum f = (key >> 40) & 1 ? GL_CW : GL_CCW; f != frontFace) {
            glFrontFace(f);
            frontFace = f;
        }
        glBindVertexArray(g.vao);
        // Instance attributes start at this group's first instance.
        for (GLuint a = 0; a < 9; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(i * sizeof(Instance) + a * sizeof(glm::vec4)));
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
        ++calls_;
        triangles_ += static_cast<std::int64_t>(g.count / 3) * static_cast<std::int64_t>(j - i);
        i = j;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    return static_cast<int>(items_.size());
}

}  // namespace engine::render
