#include "engine/render/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/scene_object.h"
#include "engine/maths/maths.h"
#include "engine/render/camera.h"
#include "engine/render/gl_util.h"
#include "engine/render/renderer.h"

namespace engine::render {

namespace {

const char* kVertex = TOVREN_GLSL_HEADER R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;    // 3..6
layout(location = 7) in vec4 iNormal0;  // 7..9, rows of the normal matrix; w of the first is "unlit",
layout(location = 8) in vec4 iNormal1;  // of the second the height below which the mesh is hidden under the ground
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUv;
uniform mat4 uViewProjection;
uniform mat4 uWorldToMap;
uniform float uShadowOffset;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vColor;
out vec3 vShadow;
flat out float vUnlit;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    gl_Position = uViewProjection * world;
    vNormal = vec3(dot(iNormal0.xyz, aNormal), dot(iNormal1.xyz, aNormal), dot(iNormal2.xyz, aNormal));
    vec2 uv = aUv * iUv.xy + iUv.zw;
    vUv = vec2(uv.x, 1.0 - uv.y);  // images are stored top row first
    vWorld = world.xyz;
#ifndef GL_ES
    gl_ClipDistance[0] = world.y - iNormal1.w;  // counts only where the frame enables the plane
#endif
    vColor = iColor;
    vUnlit = iNormal0.w;
    // Looked up a little off the surface, so a lit face does not find itself in the map.
    vShadow = (uWorldToMap * vec4(world.xyz + normalize(vNormal) * uShadowOffset, 1.0)).xyz;
}
)";

// The fragment stage, after a "#version" line and, for textured meshes, "#define TEXTURED"; with
// "#define SHADOWED" it looks the sun's shadow map up, and with "#define MOVERS" too the moving
// casters' own map (a second lookup, for meshes that can lie in their shadows).
const char* kFragmentBody = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec4 vColor;
in vec3 vShadow;
flat in float vUnlit;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform sampler2DShadow uMoverMap;  // the moving casters' own, where uMoverRect says
uniform vec4 uMoverRect;   // where it counts, in uShadowMap's texture space: x0, y0, x1, y1
uniform vec4 uMoverPlace;  // uShadowMap's texture space to uMoverMap's: scale xy, offset zw
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFog;  // start, 1 / (end - start), the most it hides
uniform vec3 uFogColor;
uniform vec2 uShadowFade;  // where shadows start to fade out, 1 / the distance they fade over
out vec4 frag;
void main() {
#ifdef TEXTURED
    vec4 base = vColor * texture(uTex, vUv);
#else
    vec4 base = vColor;
#endif
    vec3 c = base.rgb;
    float dist = length(vWorld - uEye);
    if (vUnlit < 0.5) {
        vec3 n = normalize(vNormal);
        float direct = max(dot(n, -uLightDir), 0.0);
#ifdef SHADOWED
        vec3 at = vec3(vShadow.xy, min(vShadow.z, 1.0));
        float shade = texture(uShadowMap, at);
#ifdef MOVERS
        // In shadow in either map is in shadow: where both texels' lookups are whole (0 or 1) that
        // is the nearer depth's; across the edges the product keeps closest to one lookup of a
        // map holding both where the two shadows meet.
        if (all(greaterThanEqual(at.xy, uMoverRect.xy)) && all(lessThanEqual(at.xy, uMoverRect.zw)))
            shade *= texture(uMoverMap, vec3(at.xy * uMoverPlace.xy + uMoverPlace.zw, at.z));
#endif
#else
        float shade = 1.0;  // the lookup is a fifth of a software rasteriser's frame: none without a map
#endif
        float lit = mix(shade, 1.0, clamp((dist - uShadowFade.x) * uShadowFade.y, 0.0, 1.0));
        // Sky light is stronger from above, so sides and undersides read apart.
        vec3 ambient = uAmbient * mix(0.55, 1.0, n.y * 0.5 + 0.5);
        c = base.rgb * (ambient + uLightColor * (direct * lit));
    }
    float fog = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
    frag = vec4(mix(c, uFogColor, fog), base.a);
}
)";

// Indexed [without a map, the sun's map, both maps][untextured, textured].
const std::string kFragment[3][2] = {
    {std::string(TOVREN_GLSL_HEADER) + kFragmentBody, std::string(TOVREN_GLSL_HEADER "#define TEXTURED\n") + kFragmentBody},
    {std::string(TOVREN_GLSL_HEADER "#define SHADOWED\n") + kFragmentBody,
     std::string(TOVREN_GLSL_HEADER "#define SHADOWED\n#define TEXTURED\n") + kFragmentBody},
    {std::string(TOVREN_GLSL_HEADER "#define SHADOWED\n#define MOVERS\n") + kFragmentBody,
     std::string(TOVREN_GLSL_HEADER "#define SHADOWED\n#define MOVERS\n#define TEXTURED\n") + kFragmentBody}};

// WebGL2 has no clip planes: there every mesh is drawn whole.
#if defined(__EMSCRIPTEN__)
constexpr bool kGroundCuts = false;
#else
constexpr bool kGroundCuts = true;
#endif
constexpr std::uint64_t kTransparentBit = 48, kFlatBit = 47, kUnshadowedBit = 46, kMoversBit = 45, kMirroredBit = 44, kBandShift = 40;


}  // namespace

bool ScenePass::byKey(const Item& a, const Item& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.order != b.order ? a.order < b.order : a.index < b.index;
}

const char* ScenePass::vertexSource() { return kVertex; }
const char* ScenePass::fragmentSource(bool textured, bool shadowed) {
    return kFragment[shadowed ? 1 : 0][textured ? 1 : 0].c_str();
}

SceneConstants SceneConstants::of(const Camera& camera, glm::vec2 screen) {
    SceneConstants c;
    c.viewProjection = camera.viewProjection(screen);
    c.eye = camera.transform().position();
    const Light* light = Light::main();
    c.lightDir = light ? light->transform().forward() : glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));
    const float k = light ? light->intensity : 1.f;
    const Color lc = light ? light->color : Color{1.f, 1.f, 1.f, 1.f};
    const Color amb = light ? light->ambient : Color{0.45f, 0.48f, 0.52f, 1.f};
    c.lightColor = {lc.r * k, lc.g * k, lc.b * k};
    c.ambient = {amb.r, amb.g, amb.b};
    const bool ownFog = camera.fogEnd > 0.f;
    const float fogStart = ownFog ? camera.fogStart : camera.farClip * 0.15f;
    const float fogEnd = ownFog ? camera.fogEnd : camera.farClip * 0.6f;
    c.fog = {fogStart, 1.f / std::max(fogEnd - fogStart, 1e-3f), ownFog ? 1.f : 0.7f};
    const Color& fc = ownFog ? camera.fogColor : camera.backgroundColor;
    c.fogColor = {fc.r, fc.g, fc.b};
    const float distance = light ? light->shadowDistance : Light::kDefaultShadowDistance;
    c.shadows = (light ? light->shadows : true) && distance > 0.f;
    // Fitted without shadows too: the region's ground is found, to be drawn after what stands on it.
    c.shadow = fitShadowView(c.eye, camera.transform().forward(), camera.fieldOfView, screen.x / std::max(screen.y, 1.f),
                             camera.nearClip, camera.farClip, c.lightDir,
                             distance > 0.f ? distance : Light::kDefaultShadowDistance, kShadowMapSize,
                             kShadowRegionMargin);
    c.shadowReach = std::min(distance > 0.f ? distance : Light::kDefaultShadowDistance, camera.farClip);
    if (c.shadows) {
        c.shadowOffset = c.shadow.texelSize * kShadowNormalOffsetTexels;
        const float reach = std::min(distance, camera.farClip);
        c.shadowFade = {reach * (1.f - kShadowFadeShare), 1.f / (reach * kShadowFadeShare)};
    } else {
        c.dropShadows();
    }
    return c;
}

void SceneConstants::dropShadows() {
    shadows = false;
    shadowFade = {-1.f, 1e6f};  // every shadow fully faded out: lit
}

bool SceneConstants::shadowsReach(const glm::mat4& model) const {
    // Shadows have faded out fully at the fade's end, and the shader's fade then gives exactly 1.
    const float reach = shadowFade.x + 1.f / shadowFade.y;
    return shadows && glm::length(glm::vec3(model[3]) - eye) - meshBound(model) < reach;
}

bool SceneConstants::beyondShadowReach(const glm::mat4& model) const {
    return glm::length(glm::vec3(model[3]) - eye) - meshBound(model) >= shadowReach;
}

void SceneUniforms::locate(GLuint program) {
    auto u = [&](const char* n) { return glGetUniformLocation(program, n); };
    viewProjection = u("uViewProjection");
    lightDir = u("uLightDir");
    lightColor = u("uLightColor");
    ambient = u("uAmbient");
    eye = u("uEye");
    fog = u("uFog");
    fogColor = u("uFogColor");
    worldToMap = u("uWorldToMap");
    shadowOffset = u("uShadowOffset");
    shadowFade = u("uShadowFade");
    tex = u("uTex");
    shadowMap = u("uShadowMap");
    moverMap = u("uMoverMap");
    moverRect = u("uMoverRect");
    moverPlace = u("uMoverPlace");
}

void SceneUniforms::set(const SceneConstants& c) const {
    glUniformMatrix4fv(viewProjection, 1, GL_FALSE, glm::value_ptr(c.viewProjection));
    glUniformMatrix4fv(worldToMap, 1, GL_FALSE, glm::value_ptr(c.shadow.worldToMap));
    glUniform3fv(lightDir, 1, glm::value_ptr(c.lightDir));
    glUniform3fv(lightColor, 1, glm::value_ptr(c.lightColor));
    glUniform3fv(ambient, 1, glm::value_ptr(c.ambient));
    glUniform3fv(eye, 1, glm::value_ptr(c.eye));
    glUniform3fv(fog, 1, glm::value_ptr(c.fog));
    glUniform3fv(fogColor, 1, glm::value_ptr(c.fogColor));
    glUniform1f(shadowOffset, c.shadowOffset);
    glUniform2fv(shadowFade, 1, glm::value_ptr(c.shadowFade));
    glUniform1i(tex, 0);
    glUniform1i(shadowMap, 1);
    glUniform1i(moverMap, 3);
    glUniform4fv(moverRect, 1, glm::value_ptr(c.moverRect));
    glUniform4fv(moverPlace, 1, glm::value_ptr(c.moverPlace));
}

bool ScenePass::create(std::string* error) {
    for (int shadowed = 0; shadowed < 3; ++shadowed)
        for (int textured = 0; textured < 2; ++textured) {
            GLuint& p = programs_[shadowed][textured];
            p = gl::program(kVertex, kFragment[shadowed][textured].c_str(), error);
            if (!p) return false;
            uniforms_[shadowed][textured].locate(p);
        }
    if (!stillMap_.create(error) || !map_.create(error)) return false;
    meshes_.create();
    movers_.create();
    for (Mesh m : {Mesh::Box, Mesh::Cylinder, Mesh::Plane, Mesh::Sphere})
        for (int level = 0; level < levelCount(m); ++level)
            geometry_[static_cast<std::size_t>(m)][static_cast<std::size_t>(level)] = meshData(m, level);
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
    sorted_.reserve(1024);
    items_.reserve(512);
    owners_.reserve(512);
    for (auto* v : {&casters_, &stillCasters_, &movingCasters_}) v->reserve(512);
    layerOf_.reserve(512);
    tracked_.reserve(512);
    matched_.reserve(512);
    return true;
}

void ScenePass::destroy() {
    meshes_.destroy();
    stillMap_.destroy();
    movers_.destroy();
    moversHeld_ = false;
    map_.destroy();
    tracked_.clear();
    regionFitted_ = composed_ = false;
    lookedUp_ = 0;
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    instanceBuffer_ = 0;
    for (auto& pair : programs_)
        for (GLuint& p : pair) {
            if (p) glDeleteProgram(p);
            p = 0;
        }
}

void ScenePass::collect(const Camera& camera, glm::vec2 screen, TextureCache& textures, const DrawOptions& options) {
    instances_.clear();
    owners_.clear();
    items_.clear();
    casters_.clear();
    const glm::vec3 eye = camera.transform().position();
    // Pixels a metre covers one metre ahead of the camera.
    const float pixelsPerMetre = screen.y * 0.5f / engine::maths::tan(glm::radians(camera.fieldOfView) * 0.5f);
    ground_.reset(eye);
    // The near clip plane's corners: the ground's top must lie farther below the eye than they do.
    const float tanY = engine::maths::tan(glm::radians(camera.fieldOfView) * 0.5f), tanX = tanY * screen.x / std::max(screen.y, 1.f);
    cut_.reset(eye, camera.nearClip * std::sqrt(1.f + tanX * tanX + tanY * tanY));
    for (const MeshRenderer* r : MeshRenderer::active())
        if (r->color.a >= 1.f) {
            const glm::mat4 model = glm::scale(glm::translate(r->transform().localToWorld(), r->center), r->size);
            ground_.consider(constants_.shadow, r->mesh, model);
            if (kGroundCuts && options.cutBelowGround) cut_.consider(r->mesh, model);
        }
    cuts_ = 0;
    for (const MeshRenderer* r : MeshRenderer::active()) {
        if (r->color.a <= 0.f) continue;
        const glm::mat4 model = glm::scale(glm::translate(r->transform().localToWorld(), r->center), r->size);
        const glm::mat3 m3(model);
        const glm::mat3 n = glm::transpose(glm::inverse(m3));
        // A mirroring scale turns the winding over; such meshes are drawn with the other front face.
        const bool mirrored = glm::determinant(m3) < 0.f;
        Instance in;
        in.model = model;
        for (int row = 0; row < 3; ++row) in.normal[row] = {n[0][row], n[1][row], n[2][row], 0.f};
        in.normal[0].w = r->unlit ? 1.f : 0.f;
        in.color = {r->color.r, r->color.g, r->color.b, r->color.a};
        in.uv = {r->mainTextureScale, r->mainTextureOffset};
        const GLuint tex = textures.get(r->texture);
        float top = 0.f;
        const bool flat = r->color.a >= 1.f && ground_.liesFlat(r->mesh, model, &top);
        const bool unshadowed = r->unlit || !constants_.shadowsReach(model);
        int level = options.levelOfDetail ? levelFor(r->mesh, model, eye, pixelsPerMetre, camera.nearClip) : 0;
        if (options.levelOfDetail && constants_.beyondShadowReach(model)) level = farLevel(r->mesh, level);
        // What lies flat is not sunk; see-through meshes are drawn whole.
        const float cut = r->color.a >= 1.f && !flat ? cut_.cutFor(model) : kNoGroundCut;
        in.normal[1].w = cut;
        // A sunk sphere standing upright leaves out the bands of its triangles wholly under the
        // cut: they are neither shaded nor clipped.
        int band = 0;
        if (cut != kNoGroundCut) {
            ++cuts_;
            if (r->mesh == Mesh::Sphere && model[1].y > 0.f) {
                const float tilt = 0.5f * (std::abs(model[0].y) + std::abs(model[2].y));
                band = firstBandAbove(geometry_[static_cast<std::size_t>(r->mesh)][static_cast<std::size_t>(level)],
                                      (cut - model[3].y - tilt) / model[1].y);
            }
        }
        const std::uint64_t key = (static_cast<std::uint64_t>(r->color.a < 1.f) << kTransparentBit) |
                                  (static_cast<std::uint64_t>(flat) << kFlatBit) |
                                  (static_cast<std::uint64_t>(unshadowed) << kUnshadowedBit) |
                                  (static_cast<std::uint64_t>(mirrored) << kMirroredBit) |
                                  (static_cast<std::uint64_t>(band) << kBandShift) |
                                  (static_cast<std::uint64_t>(tex) << 8) | (static_cast<std::uint64_t>(level) << 4) |
                                  static_cast<std::uint64_t>(r->mesh);
        const auto index = static_cast<std::uint32_t>(instances_.size());
        // What lies flat goes after what stands on it, highest first and the ground last, so that
        // hidden parts of the road and the ground fail the depth test instead of being shaded.
        items_.push_back({key, flat ? -top : 0.f, index});
        instances_.push_back(in);
        owners_.push_back(r);
        if (constants_.shadows && r->castShadows && r->color.a >= 1.f && !flat)
            if (const int casterLevel = shadowCasterLevel(constants_.shadow, r->mesh, model); casterLevel >= 0)
                casters_.push_back({(static_cast<std::uint64_t>(mirrored) << kMirroredBit) |
                                        (static_cast<std::uint64_t>(casterLevel) << 4) | static_cast<std::uint64_t>(r->mesh),
                                    0.f, index});
    }
    // Grouped by key; within a group, scene order is kept (the sort is on key, then order, then index).
    std::sort(items_.begin(), items_.end(), byKey);
    std::sort(casters_.begin(), casters_.end(), byKey);
}

namespace {

/// How far a point of a unit mesh can have moved from one placement to another: the offset plus
/// half of each axis's change.
float moved(const glm::mat4& a, const glm::mat4& b) {
    return glm::length(glm::vec3(b[3] - a[3])) +
           0.5f * (glm::length(glm::vec3(b[0] - a[0])) + glm::length(glm::vec3(b[1] - a[1])) + glm::length(glm::vec3(b[2] - a[2])));
}

}  // namespace

bool ScenePass::keepRegion() {
    const ShadowView& now = constants_.shadow;
    // The region keeps to its grid while the view stays within it: the same fit, to the bit.
    if (regionFitted_ && now.worldToClip == region_.worldToClip && constants_.lightDir == regionLight_) {
        constants_.shadow = region_;
        return true;
    }
    region_ = now;
    regionLight_ = constants_.lightDir;
    regionFitted_ = true;
    return false;
}

void ScenePass::track(bool regionMoved, bool* stillStale, bool* movingStale) {
    const float texel = constants_.shadow.texelSize;
    const float lag = kShadowReuseMoveTexels * texel, stir = kShadowStillTexels * texel;
    bool still = regionMoved, moving = false;
    const auto lost = [&](const Tracked& t) {
        if (t.layer == Layer::Still) still = true;
        if (t.layer == Layer::Moving) moving = true;
    };
    matched_.clear();
    for (std::size_t i = 0; i < casters_.size(); ++i) {
        const Item& c = casters_[i];
        const glm::mat4& model = instances_[c.index].model;
        matched_.push_back({owners_[c.index], c.key, model, model, static_cast<std::uint32_t>(i), kShadowSettleFrames, Layer::None});
    }
    std::sort(matched_.begin(), matched_.end(), [](const Tracked& a, const Tracked& b) { return std::less<>{}(a.who, b.who); });
    // Both lists are in the renderers' order: one walk matches this frame's casters to the last's.
    std::size_t j = 0;
    for (Tracked& t : matched_) {
        while (j < tracked_.size() && std::less<>{}(tracked_[j].who, t.who)) lost(tracked_[j++]);
        if (j < tracked_.size() && tracked_[j].who == t.who) {
            const Tracked& before = tracked_[j++];
            if (before.key != t.key) {  // another mesh or level of detail: as if a new caster
                lost(before);
                t.still = 0;
            } else {
                t.still = moved(before.model, t.model) > stir ? 0 : before.still + 1;
                t.layer = before.layer;
                t.drawn = before.drawn;
                if (t.layer != Layer::None && moved(t.drawn, t.model) > lag) lost(t);
            }
        }
        // A caster new to the region counts as standing still: the props the region takes in as
        // it moves go into the map of what stands still.
        if (t.layer == Layer::None) moving = true;
    }
    while (j < tracked_.size()) lost(tracked_[j++]);
    if (still)
        for (Tracked& t : matched_) {
            t.layer = t.still >= kShadowSettleFrames ? Layer::Still : Layer::Moving;
            t.drawn = t.model;
        }
    else if (moving)
        for (Tracked& t : matched_)
            if (t.layer != Layer::Still) {
                t.layer = Layer::Moving;
                t.drawn = t.model;
            }
    tracked_.swap(matched_);
    layerOf_.assign(casters_.size(), Layer::None);
    for (const Tracked& t : tracked_) layerOf_[t.slot] = t.layer;
    *stillStale = still;
    *movingStale = moving;
}

void ScenePass::split() {
    stillCasters_.clear();
    movingCasters_.clear();
    for (std::size_t i = 0; i < casters_.size(); ++i)
        (layerOf_.size() == casters_.size() && layerOf_[i] == Layer::Moving ? movingCasters_ : stillCasters_).push_back(casters_[i]);
}

void ScenePass::markMoverReceivers() {
    const glm::vec4 rect = movers_.rect();
    const float spare = 2.f / static_cast<float>(map_.size());  // the lookups' offset off their surface
    bool any = false;
    for (Item& item : items_) {
        if ((item.key >> kUnshadowedBit) & 1) continue;
        const glm::mat4& model = instances_[item.index].model;
        const glm::vec4 at = constants_.shadow.worldToMap * model[3];
        const glm::vec2 reach = 0.5f * meshBound(model) * glm::vec2(constants_.shadow.clipPerMetre) + spare;
        if (at.x + reach.x < rect.x || at.x - reach.x > rect.z || at.y + reach.y < rect.y || at.y - reach.y > rect.w) continue;
        item.key |= std::uint64_t{1} << kMoversBit;
        any = true;
    }
    if (any) std::sort(items_.begin(), items_.end(), byKey);
}

glm::ivec4 ScenePass::moverScissor(const std::vector<Item>& items, std::size_t first, std::size_t end) const {
    // The moving casters' shadows fall in a column along the light through their map's square;
    // the group's meshes meet it between their lowest and highest points.
    float low = 1e30f, high = -1e30f;
    for (std::size_t k = first; k < end; ++k) {
        if ((items[k].key >> kFlatBit) & 1) {  // what lies flat is seen from above: only its top
            low = std::min(low, -items[k].order);
            high = std::max(high, -items[k].order);
            continue;
        }
        const glm::mat4& m = instances_[items[k].index].model;
        const float reach = 0.5f * (std::abs(m[0].y) + std::abs(m[1].y) + std::abs(m[2].y));
        low = std::min(low, m[3].y - reach);
        high = std::max(high, m[3].y + reach);
    }
    const glm::mat4 mapToWorld = glm::inverse(constants_.shadow.worldToMap);
    const glm::vec4 along = mapToWorld[2];  // a unit of map depth, in the world
    const glm::vec4 full{0, 0, static_cast<int>(screen_.x), static_cast<int>(screen_.y)};
    if (std::abs(along.y) < 1e-6f) return full;  // a sun on the horizon: the column lies flat
    const glm::vec4 rect = constants_.moverRect;
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int corner = 0; corner < 4; ++corner) {
        const glm::vec4 at = mapToWorld * glm::vec4(corner & 1 ? rect.z : rect.x, corner & 2 ? rect.w : rect.y, 0.f, 1.f);
        for (float y : {low, high}) {
            const glm::vec4 clip = constants_.viewProjection * (at + along * ((y - at.y) / along.y));
            if (clip.w <= 1e-4f) return full;  // behind the eye: the column may reach anywhere on the screen
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            lo = glm::min(lo, ndc);
            hi = glm::max(hi, ndc);
        }
    }
    const auto pixel = [&](glm::vec2 ndc, float round) {
        return glm::ivec2(glm::clamp(glm::floor((ndc * 0.5f + 0.5f) * screen_ + round), glm::vec2(0.f), screen_));
    };
    const glm::ivec2 a = pixel(lo, -1.f), b = pixel(hi, 2.f);  // a pixel to spare on each side
    return {a.x, a.y, b.x, b.y};
}

void ScenePass::upload() {
    sorted_.resize(items_.size() + casters_.size());
    std::size_t at = 0;
    for (const auto* list : {&items_, &stillCasters_, &movingCasters_})
        for (const Item& item : *list) sorted_[at++] = instances_[item.index];
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    if (sorted_.size() > bufferCapacity_) {  // grows rarely; otherwise the buffer is rewritten in place
        bufferCapacity_ = std::max<std::size_t>(sorted_.size() * 2, 256);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_ * sizeof(Instance)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sorted_.size() * sizeof(Instance)), sorted_.data());
}

void ScenePass::drawMoving(bool wholeMap) {
    const int size = map_.size();
    const std::size_t base = items_.size() + stillCasters_.size();
    glm::ivec4 texels{size, size, 0, 0};
    for (std::size_t i = 0; i < movingCasters_.size(); ++i) {
        const glm::ivec4 t = shadowCasterTexels(constants_.shadow, sorted_[base + i].model, size);
        texels = {std::min(texels.x, t.x), std::min(texels.y, t.y), std::max(texels.z, t.z), std::max(texels.w, t.w)};
    }
    if (wholeMap) {  // drawing what stands still again costs about what copying the whole map would
        map_.begin(constants_.shadow);
        drawGroups(stillCasters_, items_.size(), true, true);
    } else {
        // Outside where the moving casters were drawn last, the map still is a copy of the other.
        map_.copyFrom(stillMap_, movingTexels_);
        map_.begin(constants_.shadow, false);
    }
    drawGroups(movingCasters_, base, true, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    movingTexels_ = texels;
    composed_ = true;
}

bool ScenePass::rasteriseMoving() {
    const int size = map_.size();
    glm::ivec4 texels{size, size, 0, 0};
    for (const Item& c : movingCasters_) {
        const glm::ivec4 t = shadowCasterTexels(constants_.shadow, instances_[c.index].model, size);
        texels = {std::min(texels.x, t.x), std::min(texels.y, t.y), std::max(texels.z, t.z), std::max(texels.w, t.w)};
    }
    if (!movers_.begin(texels, size)) return false;
    for (const Item& c : movingCasters_) {
        const MeshData& mesh = geometry_[c.key & 0xf][(c.key >> 4) & 0xf];
        movers_.draw(constants_.shadow, mesh, instances_[c.index].model, ((c.key >> kMirroredBit) & 1) != 0);
    }
    movers_.upload();
    return true;
}

void ScenePass::prepare(const Camera& camera, glm::vec2 screen, TextureCache& textures, const DrawOptions& options) {
    white_ = textures.white();
    screen_ = screen;
    constants_ = SceneConstants::of(camera, screen);
    if (!options.shadows) constants_.dropShadows();
    const bool keep = constants_.shadows && options.reuseShadowMap;
    const bool regionMoved = keep && !keepRegion();
    collect(camera, screen, textures, options);
    if (!constants_.shadows || !keep) {
        layerOf_.clear();  // every caster goes into the one map drawn this frame
        split();
        upload();
        if (!constants_.shadows) return;
        ++mapsDrawn_;
        composed_ = moversHeld_ = false;
        lookedUp_ = map_.texture();
        map_.begin(constants_.shadow);
        // Closed meshes cast from their faces towards the light only, whatever the frame's own
        // culling: the shadow map is the same with and without it.
        drawGroups(stillCasters_, items_.size(), true, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    bool stillStale = false, movingStale = false;
    track(regionMoved, &stillStale, &movingStale);
    split();
    const bool drawMovers = !movingCasters_.empty() && (stillStale || movingStale || !(composed_ || moversHeld_));
    // On the CPU into their own map while they fit in it, which costs the GPU no pass of its own;
    // else over a copy of the map of what stands still.
    if (drawMovers) {
        moversHeld_ = rasteriseMoving();
        if (moversHeld_) ++moversRasterised_;
        moversIdle_ = 0;
    }
    if (movingCasters_.empty()) moversHeld_ = false;
    // Movers that have stopped are drawn once over a copy of the map of what stands still, which
    // then is looked up alone: one lookup a pixel instead of two while they stand.
    const bool fold = !drawMovers && moversHeld_ && ++moversIdle_ >= kMoversIdleFrames;
    if (fold) moversHeld_ = false;
    if (moversHeld_) {
        constants_.moverRect = movers_.rect();
        constants_.moverPlace = movers_.place();
        markMoverReceivers();
    }
    upload();
    if (stillStale) {
        ++stillMapsDrawn_;
        stillMap_.begin(constants_.shadow);
        drawGroups(stillCasters_, items_.size(), true, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if ((drawMovers && !moversHeld_) || fold) drawMoving(stillStale || !composed_);
    if (moversHeld_) composed_ = false;
    if (stillStale || drawMovers || fold) ++mapsDrawn_;
    lookedUp_ = movingCasters_.empty() || moversHeld_ ? stillMap_.texture() : map_.texture();
}

int ScenePass::draw(const DrawOptions& options) {
    calls_ = 0;
    triangles_ = 0;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (int shadowed = 0; shadowed < 3; ++shadowed)
        for (int textured = 0; textured < 2; ++textured) {
            glUseProgram(programs_[shadowed][textured]);
            uniforms_[shadowed][textured].set(constants_);
        }
    if (moversHeld_) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, movers_.texture());
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, lookedUp_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
#if !defined(__EMSCRIPTEN__)
    if (cuts_) glEnable(GL_CLIP_DISTANCE0);  // only this pass's shader sets the plane
#endif
    drawGroups(items_, 0, false, options.cullBackFaces);
#if !defined(__EMSCRIPTEN__)
    glDisable(GL_CLIP_DISTANCE0);
#endif
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    return static_cast<int>(items_.size());
}

void ScenePass::drawGroups(const std::vector<Item>& items, std::size_t base, bool shadowPass, bool cullBackFaces) {
    glCullFace(GL_BACK);
    bool blending = false;
    bool culling = false;
    GLenum frontFace = GL_CCW;
    GLuint program = 0;
    glDisable(GL_CULL_FACE);
    glFrontFace(frontFace);
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i;
        while (j < items.size() && items[j].key == items[i].key) ++j;
        const std::uint64_t key = items[i].key;
        if ((key >> kTransparentBit) & 1) {  // see-through groups sort last
            if (!blending) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                blending = true;
            }
        }
        if (!shadowPass) {
            const auto tex = static_cast<GLuint>((key >> 8) & 0xffffffffu);
            // Untextured meshes take the program without the texture lookup, those beyond the
            // shadows' reach (or unlit) the one without the shadow map's, and those that can lie
            // in the moving casters' own map the one with its lookup too (what lies flat only
            // inside the box below).
            const bool standingMover = ((key >> kMoversBit) & 1) && !((key >> kFlatBit) & 1);
            const int shadowed = !constants_.shadows || ((key >> kUnshadowedBit) & 1) ? 0 : standingMover ? 2 : 1;
            if (const GLuint p = programs_[shadowed][tex != white_ ? 1 : 0]; p != program) {
                glUseProgram(p);
                program = p;
            }
            glBindTexture(GL_TEXTURE_2D, tex);
        }
        const MeshSet::Gpu& g = meshes_.get(static_cast<Mesh>(key & 0xf), static_cast<int>((key >> 4) & 0xf));
        // The group's part of the screen where the moving casters' shadows can fall, for the
        // program with their map's lookup; empty for the rest. Only what lies flat (the ground,
        // the road) is drawn in pieces around that box: it spreads over the screen in a few
        // triangles. Whatever stands (kerbs, props, the truck) is drawn once with that program:
        // each piece would set its every triangle up again on the rasteriser's one thread, for
        // which the workers' fewer lookups do not make up.
        const bool flat = (key >> kFlatBit) & 1, movers = !shadowPass && ((key >> kMoversBit) & 1);
        const glm::ivec4 box = movers && flat ? moverScissor(items, i, j) : glm::ivec4(0);
        if (const bool cull = cullBackFaces && !g.twoSided; cull != culling) {
            if (cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            culling = cull;
        }
        if (const GLenum f = (key >> kMirroredBit) & 1 ? GL_CW : GL_CCW; f != frontFace) {
            glFrontFace(f);
            frontFace = f;
        }
        glBindVertexArray(g.vao);
        // Instance attributes start at this group's first instance.
        for (GLuint a = 0; a < 9; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>((base + i) * sizeof(Instance) + a * sizeof(glm::vec4)));
        const auto count = static_cast<GLsizei>(j - i);
        // From the first band the group's sunk spheres reach above the ground with (0 for the rest).
        const GLsizei first = g.bandStart[static_cast<std::size_t>((key >> kBandShift) & 0xf)], indices = g.count - first;
        const void* firstIndex = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(unsigned));
        if (box.x < box.z && box.y < box.w) {
            // A software rasteriser runs both sides of a branch: the second lookup is paid only
            // inside the box, and the rest of the screen is drawn in up to four pieces around it.
            const GLuint plain = program;
            glUseProgram(programs_[2][static_cast<GLuint>((key >> 8) & 0xffffffffu) != white_ ? 1 : 0]);
            glEnable(GL_SCISSOR_TEST);
            glScissor(box.x, box.y, box.z - box.x, box.w - box.y);
            glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, firstIndex, count);
            glUseProgram(plain);
            const int w = static_cast<int>(screen_.x), h = static_cast<int>(screen_.y);
            const glm::ivec4 around[4] = {{0, 0, w, box.y}, {0, box.w, w, h}, {0, box.y, box.x, box.w}, {box.z, box.y, w, box.w}};
            for (const glm::ivec4& piece : around)
                if (piece.x < piece.z && piece.y < piece.w) {
                    glScissor(piece.x, piece.y, piece.z - piece.x, piece.w - piece.y);
                    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, firstIndex, count);
                }
            glDisable(GL_SCISSOR_TEST);
        } else {
            glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, firstIndex, count);
        }
        if (!shadowPass) {
            ++calls_;
            triangles_ += static_cast<std::int64_t>(indices / 3) * static_cast<std::int64_t>(j - i);
        }
        i = j;
    }
}

}  // namespace engine::render
