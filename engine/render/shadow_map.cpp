#include "engine/render/shadow_map.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/maths/maths.h"
#include "engine/render/gl_util.h"
#include "engine/render/meshes.h"

namespace engine::render {

namespace {

const char* kShadowVertex = TOVREN_GLSL_HEADER R"(layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;  // 3..6, the scene pass's instance attributes
uniform mat4 uWorldToClip;
void main() { gl_Position = uWorldToClip * (iModel * vec4(aPos, 1.0)); }
)";

const char* kShadowFragment = TOVREN_GLSL_HEADER R"(void main() {}
)";

// Copies depth over a rectangle of texels, drawn as two triangles: the copy then waits its turn
// behind the frames still reading the map instead of stopping everything until they are done, as
// a copy of memory would on a software rasteriser.
const char* kCopyVertex = TOVREN_GLSL_HEADER R"(uniform vec4 uRect;  // x0, y0, x1, y1 in clip space
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(mix(uRect.xy, uRect.zw, corner), 0.0, 1.0);
}
)";

const char* kCopyFragment = TOVREN_GLSL_HEADER R"(uniform highp sampler2D uFrom;
void main() { gl_FragDepth = texelFetch(uFrom, ivec2(gl_FragCoord.xy), 0).r; }
)";

constexpr GLint kCopyUnit = 2;

}  // namespace

const char* shadowVertexSource() { return kShadowVertex; }
const char* shadowFragmentSource() { return kShadowFragment; }

ShadowView fitShadowView(glm::vec3 eye, glm::vec3 forward, float fieldOfViewDegrees, float aspect,
                         float nearClip, float farClip, glm::vec3 lightDir, float distance, int mapSize,
                         float marginShare) {
    const glm::vec3 f = glm::normalize(forward);
    const float n = std::max(nearClip, 0.f);
    const float d = std::max(std::min(distance, farClip), n + 0.1f);
    // The smallest sphere around the slice of the view between n and d has its centre on the view
    // axis, where the near and far corners are equally far away (or at the far end, when the near
    // corners lie inside the sphere around the far ones).
    const float spread = engine::maths::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    const float corner2 = spread * spread * (1.f + aspect * aspect);  // corner's distance off axis, squared, per metre
    const float nearR2 = n * n * corner2, farR2 = d * d * corner2;
    const float t = std::clamp((d * d + farR2 - n * n - nearR2) / (2.f * (d - n)), n, d);
    // Rounded up to a centimetre, so the same view always gets the same texel size.
    const float needed = std::ceil(std::sqrt((d - t) * (d - t) + farR2) * 100.f) / 100.f;
    const float radius = std::ceil(needed * (1.f + std::max(marginShare, 0.f)) * 100.f) / 100.f;
    const glm::vec3 centre = eye + f * t;

    // The light's frame depends on its direction alone; only the region's position moves.
    const glm::vec3 l = glm::normalize(lightDir);
    const glm::vec3 helper = std::abs(l.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    const glm::vec3 side = glm::normalize(glm::cross(helper, l));
    const glm::vec3 lightUp = glm::cross(l, side);
    glm::mat4 rotation(1.f);
    for (int c = 0; c < 3; ++c) {
        rotation[c][0] = side[c];
        rotation[c][1] = lightUp[c];
        rotation[c][2] = l[c];
    }
    const float texel = 2.f * radius / static_cast<float>(std::max(mapSize, 1));
    glm::vec3 c = glm::vec3(rotation * glm::vec4(centre, 1.f));
    // With a margin, the region's centre keeps to a grid of whole texels as coarse as the margin
    // allows (the view's sphere, at most half a step off along each axis, still lies inside), so
    // that the region, and the map drawn in it, follow from the view alone and not from the views
    // before it; without, it moves in single texels.
    const float spare = radius - needed - 2.f * texel;
    const float step = spare > 0.f ? std::max(std::floor(spare * (2.f / std::sqrt(3.f)) / texel), 1.f) * texel : texel;
    if (spare > 0.f) {
        c = glm::round(c / step) * step;
    } else {
        c.x = std::floor(c.x / texel) * texel;
        c.y = std::floor(c.y / texel) * texel;
    }
    const glm::mat4 projection =
        glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - radius - kShadowCasterReach, c.z + radius);
    ShadowView v;
    v.worldToClip = projection * rotation;
    v.worldToMap = glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(0.5f)), glm::vec3(0.5f)) * v.worldToClip;
    v.texelSize = texel;
    v.clipPerMetre = {1.f / radius, 1.f / radius, 2.f / (2.f * radius + kShadowCasterReach)};
    // The map's square reaches a texel past the sphere on each side, where its centre was snapped;
    // on a grid, the sphere is the region's own, around the grid point.
    v.centre = spare > 0.f ? glm::vec3(glm::transpose(rotation) * glm::vec4(c, 0.f)) : centre;
    v.radius = radius + texel;
    return v;
}

float meshBound(const glm::mat4& model) {
    const glm::mat3 m3(model);
    return 0.5f * std::sqrt(glm::dot(m3[0], m3[0]) + glm::dot(m3[1], m3[1]) + glm::dot(m3[2], m3[2]));
}

int shadowCasterLevel(const ShadowView& view, Mesh mesh, const glm::mat4& model) {
    const glm::mat3 m3(model);
    const float a = glm::length(m3[0]), b = glm::length(m3[1]), c = glm::length(m3[2]);
    const float bound = meshBound(model);
    const glm::vec4 at = view.worldToClip * model[3];
    const glm::vec3 reach = 1.f + bound * view.clipPerMetre;
    if (std::abs(at.x) > reach.x || std::abs(at.y) > reach.y || std::abs(at.z) > reach.z) return -1;
    return levelFor(mesh, 0.5f * std::max({a, b, c}) / std::max(view.texelSize, 1e-6f));
}

glm::ivec4 shadowCasterTexels(const ShadowView& view, const glm::mat4& model, int mapSize) {
    const float bound = meshBound(model);
    const glm::vec4 at = view.worldToClip * model[3];
    const float size = static_cast<float>(mapSize);
    const auto texel = [&](float clip) { return (clip + 1.f) * 0.5f * size; };
    const auto clamped = [&](float t) { return static_cast<int>(std::clamp(t, 0.f, size)); };
    return {clamped(std::floor(texel(at.x - bound * view.clipPerMetre.x)) - 1.f),
            clamped(std::floor(texel(at.y - bound * view.clipPerMetre.y)) - 1.f),
            clamped(std::ceil(texel(at.x + bound * view.clipPerMetre.x)) + 1.f),
            clamped(std::ceil(texel(at.y + bound * view.clipPerMetre.y)) + 1.f)};
}

namespace {

/// The top of a box or plane placed by `model` with its faces level (its local x and z within about
/// a degree of horizontal), or false for any other mesh or placement.
bool levelTop(Mesh mesh, const glm::mat4& model, float* top) {
    if (mesh != Mesh::Box && mesh != Mesh::Plane) return false;
    const glm::vec3 x(model[0]), z(model[2]);
    constexpr float kLevel = 0.0175f;  // sin of a degree
    if (std::abs(x.y) > kLevel * glm::length(x) || std::abs(z.y) > kLevel * glm::length(z)) return false;
    *top = model[3].y + (mesh == Mesh::Box ? 0.5f * std::abs(model[1].y) : 0.f);
    return true;
}

}  // namespace

void ShadowGround::reset(glm::vec3 eye) {
    eye_ = eye;
    found_ = false;
    top_ = 0.f;
}

void ShadowGround::consider(const ShadowView& view, Mesh mesh, const glm::mat4& model) {
    float top = 0.f;
    if (!levelTop(mesh, model, &top) || top >= eye_.y) return;
    if (found_ && top <= top_) return;
    // The region's centre in the mesh's unit square, and the region's radius across it.
    const glm::vec3 x(model[0]), z(model[2]);
    const float x2 = glm::dot(x, x), z2 = glm::dot(z, z);
    if (x2 <= 0.f || z2 <= 0.f) return;
    const glm::vec3 d = view.centre - glm::vec3(model[3]);
    const float u = glm::dot(d, x) / x2, w = glm::dot(d, z) / z2;
    if (std::abs(u) + view.radius / std::sqrt(x2) > 0.5f || std::abs(w) + view.radius / std::sqrt(z2) > 0.5f) return;
    top_ = top;
    found_ = true;
}

bool ShadowGround::liesFlat(Mesh mesh, const glm::mat4& model, float* top) const {
    float t = 0.f;
    if (!found_ || !levelTop(mesh, model, &t) || t > top_ + kFlatCasterHeight) return false;
    if (top) *top = t;
    return true;
}

bool ShadowMap::create(std::string* error, int size) {
    program_ = gl::program(kShadowVertex, kShadowFragment, error);
    if (!program_) return false;
    uWorldToClip_ = glGetUniformLocation(program_, "uWorldToClip");
    copyProgram_ = gl::program(kCopyVertex, kCopyFragment, error);
    if (!copyProgram_) return false;
    uRect_ = glGetUniformLocation(copyProgram_, "uRect");
    glUseProgram(copyProgram_);
    glUniform1i(glGetUniformLocation(copyProgram_, "uFrom"), kCopyUnit);
    glUseProgram(0);
    glGenVertexArrays(1, &copyVao_);  // the copy's corners come from the vertex's number alone
    // The copy reads depth values, not their comparison with a reference.
    glGenSamplers(1, &copySampler_);
    glSamplerParameteri(copySampler_, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glSamplerParameteri(copySampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(copySampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    size_ = size;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
#if defined(__EMSCRIPTEN__)
    // OpenGL ES 3.0 has no border colour: beyond the map the edge's depth is read, and the shadow
    // fades out before the edge of its reach anyway.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
    // Outside the map nothing is in shadow.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float farthest[4] = {1.f, 1.f, 1.f, 1.f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farthest);
#endif
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);  // depth only (glDrawBuffer is not in OpenGL ES)
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        if (error) *error = "render: the shadow map's frame buffer is incomplete at " + std::to_string(size);
        return false;
    }
    return true;
}

void ShadowMap::destroy() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    if (program_) glDeleteProgram(program_);
    if (copyProgram_) glDeleteProgram(copyProgram_);
    if (copyVao_) glDeleteVertexArrays(1, &copyVao_);
    if (copySampler_) glDeleteSamplers(1, &copySampler_);
    fbo_ = texture_ = program_ = copyProgram_ = copyVao_ = copySampler_ = 0;
}

void ShadowMap::begin(const ShadowView& view, bool clear) const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    glUseProgram(program_);
    glUniformMatrix4fv(uWorldToClip_, 1, GL_FALSE, glm::value_ptr(view.worldToClip));
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kShadowSlopeBias, kShadowConstantBias);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::copyFrom(const ShadowMap& from, glm::ivec4 texels) const {
    if (texels.x >= texels.z || texels.y >= texels.w) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    glUseProgram(copyProgram_);
    const glm::vec4 clip = glm::vec4(texels) * (2.f / static_cast<float>(size_)) - 1.f;
    glUniform4f(uRect_, clip.x, clip.y, clip.z, clip.w);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);  // depth is written only with the test on
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE0 + kCopyUnit);
    glBindTexture(GL_TEXTURE_2D, from.texture_);
    glBindSampler(kCopyUnit, copySampler_);
    glBindVertexArray(copyVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindSampler(kCopyUnit, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDepthFunc(GL_LESS);
}

void MoverMap::create() {
    glGenTextures(kTextures, textures_);
    for (GLuint t : textures_) {
        glBindTexture(GL_TEXTURE_2D, t);
        // Stored as drawn: an upload that needs no conversion is a copy of memory, where one that
        // does may be drawn by the rasteriser as a pass of its own.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, kMoverMapSize, kMoverMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    depth_.reserve(static_cast<std::size_t>(kMoverMapSize) * kMoverMapSize);
    corners_.reserve(4096);
    current_ = 0;
}

void MoverMap::destroy() {
    if (textures_[0]) glDeleteTextures(kTextures, textures_);
    for (GLuint& t : textures_) t = 0;
    width_ = height_ = 0;
}

bool MoverMap::begin(glm::ivec4 texels, int mapSize) {
    width_ = texels.z - texels.x;
    height_ = texels.w - texels.y;
    if (width_ <= 0 || height_ <= 0 || width_ > kMoverMapSize || height_ > kMoverMapSize) {
        width_ = height_ = 0;
        return false;
    }
    origin_ = {texels.x, texels.y};
    mapSize_ = {mapSize, mapSize};
    depth_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 1.f);
    drawnLow_ = {width_, height_};
    drawnHigh_ = {-1, -1};
    const float size = static_cast<float>(mapSize);
    const float scale = size / static_cast<float>(kMoverMapSize);
    place_ = {scale, scale, -static_cast<float>(texels.x) / kMoverMapSize, -static_cast<float>(texels.y) / kMoverMapSize};
    return true;
}

void MoverMap::draw(const ShadowView& view, const MeshData& mesh, const glm::mat4& model, bool mirrored) {
    if (width_ <= 0) return;
    // Clip space to this map's window coordinates: texels across from its origin, depth 0..1.
    const glm::mat4 toWindow =
        glm::translate(glm::mat4(1.f), glm::vec3(-glm::vec2(origin_), 0.f)) *
        glm::scale(glm::mat4(1.f), glm::vec3(0.5f * static_cast<float>(mapSize_.x), 0.5f * static_cast<float>(mapSize_.y), 0.5f)) *
        glm::translate(glm::mat4(1.f), glm::vec3(1.f)) * view.worldToClip * model;
    corners_.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) corners_[i] = glm::vec3(toWindow * glm::vec4(mesh.vertices[i].position, 1.f));
    // The depth pass's polygon offset: its slope part is the steepest of depth's change across a
    // texel, its constant part the least step a 24-bit depth resolves.
    constexpr float kResolvable = 1.f / static_cast<float>((1 << 24) - 1);
    const bool cull = !mesh.twoSided;
    const float front = mirrored ? -1.f : 1.f;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const glm::vec3 a = corners_[mesh.indices[t]], b = corners_[mesh.indices[t + 1]], c = corners_[mesh.indices[t + 2]];
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (area == 0.f || (cull && area * front < 0.f)) continue;
        // Depth across the triangle as a plane, z = a.z + dzdx (x - a.x) + dzdy (y - a.y).
        const float dzdx = ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / area;
        const float dzdy = ((c.z - a.z) * (b.x - a.x) - (b.z - a.z) * (c.x - a.x)) / area;
        const float offset = kShadowSlopeBias * std::max(std::abs(dzdx), std::abs(dzdy)) + kShadowConstantBias * kResolvable;
        const int x0 = std::max(static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))), 0);
        const int y0 = std::max(static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))), 0);
        const int x1 = std::min(static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))), width_);
        const int y1 = std::min(static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))), height_);
        // Edge functions, positive inside whichever way the triangle winds.
        const float s = area > 0.f ? 1.f : -1.f;
        const auto edge = [s](glm::vec3 p, glm::vec3 q, float x, float y) { return s * ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x)); };
        for (int y = y0; y < y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            float* row = depth_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            for (int x = x0; x < x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                if (edge(a, b, px, py) < 0.f || edge(b, c, px, py) < 0.f || edge(c, a, px, py) < 0.f) continue;
                const float z = a.z + dzdx * (px - a.x) + dzdy * (py - a.y);
                if (z < 0.f || z > 1.f) continue;  // clipped at the light's near and far planes, as the GPU does
                row[x] = std::min(row[x], std::clamp(z + offset, 0.f, 1.f));
                drawnLow_ = glm::min(drawnLow_, glm::ivec2(x, y));
                drawnHigh_ = glm::max(drawnHigh_, glm::ivec2(x, y));
            }
        }
    }
}

void MoverMap::upload() {
    if (width_ <= 0) return;
    // A filtered lookup reads the two texels nearest along each axis: those drawn reach lookups up
    // to a texel's width past their centres. The texels begun keep one spare on each side, so the
    // lookups counted read nothing that was not drawn this frame.
    if (drawnHigh_.x < 0) {
        rect_ = {1.f, 1.f, 0.f, 0.f};
    } else {
        const glm::vec2 low = glm::vec2(origin_ + drawnLow_) - 0.5f, high = glm::vec2(origin_ + drawnHigh_) + 1.5f;
        rect_ = glm::vec4(low, high) / glm::vec4(glm::vec2(mapSize_), glm::vec2(mapSize_));
    }
    current_ = (current_ + 1) % kTextures;
    glBindTexture(GL_TEXTURE_2D, textures_[current_]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_DEPTH_COMPONENT, GL_FLOAT, depth_.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace engine::render
