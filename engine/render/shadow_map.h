#pragma once
// The sun's shadow map: the scene's depth seen from the directional light, over the part of the
// world the camera sees up to the light's shadow distance. The scene shader compares against it
// to keep direct light off what something stands in front of. Internal to engine/render.
#include "engine/render/gl_api.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh_renderer.h"
#include "engine/render/meshes.h"

namespace engine::render {

/// Texels along each side of the map. 1280 covers the 35 m of a chase camera's view (a sphere of
/// 41 m radius) and its margin (below) in 8 cm a texel: a 0.6 m crate's shadow is seven texels
/// across, and a software rasteriser fills and clears the map in a fraction of a frame.
constexpr int kShadowMapSize = 1280;
/// The map covers this share more than the view needs, all round, so that its region need not
/// follow the camera at once: a chase camera moves 10 m, or turns by about a quarter of a right
/// angle, before the region is moved and what stands still is drawn into the map again.
constexpr float kShadowRegionMargin = 0.25f;
/// How far towards the sun, beyond the region seen, things still cast into it (metres): a tree
/// or a bridge outside the view throws its shadow on the road inside it.
constexpr float kShadowCasterReach = 40.f;
/// Depth pass polygon offset: steep faces get more, so lit faces do not shadow themselves (acne).
constexpr float kShadowSlopeBias = 2.f;
constexpr float kShadowConstantBias = 2.f;
/// A receiving point is looked up this many texels off its surface, along its normal: enough to
/// clear the map's stair steps, far less than a crate, so shadows stay attached to what casts them.
constexpr float kShadowNormalOffsetTexels = 1.5f;
/// Shadows fade out over the last part of the shadow distance instead of ending in a line.
constexpr float kShadowFadeShare = 0.2f;
/// A level box or plane whose top is at most this high above the ground casts a strip at most this
/// tall beside it (4 cm wide under a sun 50 degrees up, half a texel): nothing a player can see, and
/// not worth drawing the road, its markings and the ground itself into the map for.
constexpr float kFlatCasterHeight = 0.05f;

/// A map is drawn again once a caster in it has moved by more than this share of a texel (at most
/// a quarter texel of lag, 2 cm: nothing a player sees), or the region it covers by more than this
/// many texels (the edge it then misses lies where shadows have faded out).
constexpr float kShadowReuseMoveTexels = 0.25f;
/// A caster that has moved by at most this share of a texel a frame for kShadowSettleFrames frames
/// stands still: it is drawn into the map of what stands still when that is drawn next. Anything
/// else is drawn every frame it moves, over a copy of that map.
constexpr float kShadowStillTexels = 0.01f;
constexpr int kShadowSettleFrames = 30;
/// The moving casters' own map (below), unchanged for this many frames, is folded into a copy of
/// the map of what stands still: a frame then looks up one map, not two.
constexpr int kMoversIdleFrames = 10;

/// The light's view of the region to shadow.
struct ShadowView {
    /// World to the depth pass's clip space (-1..1 on each axis).
    glm::mat4 worldToClip{1.f};
    /// World to the map: x, y and depth in 0..1 (texture space, ready for a shadow lookup).
    glm::mat4 worldToMap{1.f};
    /// Metres a texel covers.
    float texelSize = 0.f;
    /// Clip-space units a metre spans along the map's x, y and depth.
    glm::vec3 clipPerMetre{0.f};
    /// The region shadowed: a sphere around the part of the view the map covers (world, metres).
    glm::vec3 centre{0.f};
    float radius = 0.f;
};

/// Fits the map to the camera's view from its near clip out to `distance` metres (or its far clip,
/// if nearer), shone on along `lightDir`. The region is the bounding sphere of that part of the
/// view, widened by `marginShare` of its radius: its size does not change as the camera turns, and
/// its centre moves in whole texels (with a margin, in steps of about the margin), so the shadows'
/// edges stay still while the camera moves. Pure arithmetic, a few hundred operations.
[[nodiscard]] ShadowView fitShadowView(glm::vec3 eye, glm::vec3 forward, float fieldOfViewDegrees,
                                       float aspect, float nearClip, float farClip, glm::vec3 lightDir,
                                       float distance, int mapSize = kShadowMapSize, float marginShare = 0.f);

/// Half the diagonal of the box a unit mesh placed by `model` fills: the radius of a sphere
/// around it (metres).
[[nodiscard]] float meshBound(const glm::mat4& model);

/// The level of detail at which a mesh placed by `model` (a unit mesh, see mesh_renderer.h) is
/// drawn into the map, or -1 when it lies outside the map's region and casts nothing into it. Round
/// meshes take the coarsest level whose outline stays within a quarter texel. A few dozen operations.
[[nodiscard]] int shadowCasterLevel(const ShadowView& view, Mesh mesh, const glm::mat4& model);

/// The texels of a `mapSize` map that the mesh placed by `model` can cover, as x0, y0, x1, y1 (the
/// ends exclusive), with a texel to spare on each side and clamped to the map; empty (x0 >= x1 or
/// y0 >= y1) when it lies beside the map.
[[nodiscard]] glm::ivec4 shadowCasterTexels(const ShadowView& view, const glm::mat4& model, int mapSize = kShadowMapSize);

/// The ground under the region a map shadows, and what lies flat on it. Everything the camera sees
/// there stands on the ground's top, so the ground casts nothing into the map that a player could
/// see, and neither does a level mesh hardly higher than it; a software rasteriser fills the map's
/// every texel with the ground alone. Give it the scene's opaque casters first, then ask of each.
class ShadowGround {
public:
    /// Forgets the ground: nothing lies flat until a ground is found.
    void reset(glm::vec3 eye);
    /// Takes the mesh placed by `model` as the ground if it is a level box or plane whose top face
    /// spans the whole region horizontally, below the eye. Of several, the highest top counts.
    void consider(const ShadowView& view, Mesh mesh, const glm::mat4& model);
    /// Whether the mesh is a level box or plane whose top is at most kFlatCasterHeight above the
    /// ground's (the ground itself, the road on it): it need not be drawn into the map. `top`, if
    /// given, receives the height of its top (world y, metres) when it does.
    [[nodiscard]] bool liesFlat(Mesh mesh, const glm::mat4& model, float* top = nullptr) const;
    [[nodiscard]] bool found() const { return found_; }
    /// The ground's top (world y, metres); meaningful once found.
    [[nodiscard]] float top() const { return top_; }

private:
    glm::vec3 eye_{0.f};
    float top_ = 0.f;
    bool found_ = false;
};

/// The depth pass's shader: positions of the scene's instanced meshes into the light's view.
[[nodiscard]] const char* shadowVertexSource();
[[nodiscard]] const char* shadowFragmentSource();

/// The map on the GPU: a depth texture that compares (sampler2DShadow, filtered: four texels
/// weighed in one lookup), its framebuffer and the depth pass's program.
class ShadowMap {
public:
    bool create(std::string* error, int size = kShadowMapSize);
    void destroy();
    /// Binds the map's framebuffer and program, sets the depth state and, with `clear`, clears the depth.
    void begin(const ShadowView& view, bool clear = true) const;
    /// Copies the depth of `texels` (x0, y0, x1, y1, as shadowCasterTexels gives) from a map of the
    /// same size, as a drawn rectangle: a texel costs about what clearing it does.
    void copyFrom(const ShadowMap& from, glm::ivec4 texels) const;
    [[nodiscard]] GLuint texture() const { return texture_; }
    [[nodiscard]] int size() const { return size_; }

private:
    GLuint texture_ = 0, fbo_ = 0, program_ = 0;
    GLuint copyProgram_ = 0, copyVao_ = 0, copySampler_ = 0;
    GLint uWorldToClip_ = -1, uRect_ = -1;
    int size_ = 0;
};

/// Texels along each side of the moving casters' own map: at the sun's map's 8 cm a texel, 20 m
/// square, room for a truck, its load and what falls off it nearby.
constexpr int kMoverMapSize = 256;

/// The moving casters' depth seen from the light, over the few texels of the sun's map they cover,
/// rasterised on the CPU (a few hundred triangles) and uploaded into a small depth texture. The
/// scene shader multiplies the two maps' lookups where this one lies. Drawing it needs no pass of
/// the GPU's: a software rasteriser's threads do not have to finish and meet over a framebuffer
/// of its own before the frame can read it. Its depth is the depth pass's, polygon offset included.
class MoverMap {
public:
    void create();
    void destroy();
    /// Starts the map over `texels` of a `mapSize` map (x0, y0, x1, y1, as shadowCasterTexels
    /// gives), everything there as far as can be; false, and nothing to draw, when they are more
    /// than kMoverMapSize texels across or empty.
    bool begin(glm::ivec4 texels, int mapSize = kShadowMapSize);
    /// Rasterises `mesh` placed by `model` as the depth pass draws it: from faces towards the light
    /// only unless it is two-sided, wound the other way when `mirrored`.
    void draw(const ShadowView& view, const MeshData& mesh, const glm::mat4& model, bool mirrored);
    /// Uploads what was drawn into the next of its textures (one the frames still being drawn do
    /// not read, so the upload waits for nothing) and makes that the one looked up.
    void upload();
    [[nodiscard]] GLuint texture() const { return textures_[current_]; }
    /// Where in the sun's map (texture space, x0, y0, x1, y1) a lookup can find something of this
    /// map's (the texels drawn and half a texel round them); empty when nothing was drawn.
    [[nodiscard]] glm::vec4 rect() const { return rect_; }
    /// The sun's map's texture space to this map's: scale xy, offset zw.
    [[nodiscard]] glm::vec4 place() const { return place_; }
    /// The depth drawn (0 nearest, 1 farthest), row by row from the bottom, width() to a row.
    [[nodiscard]] const std::vector<float>& depth() const { return depth_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

private:
    /// A software rasteriser makes a write wait for every frame still being drawn while any of its
    /// last few batches of work read the texture, however long done: the map goes round enough
    /// textures (64 KB texels each) that the one written was read well before those.
    static constexpr int kTextures = 16;
    GLuint textures_[kTextures] = {};
    int current_ = 0;
    std::vector<float> depth_;
    std::vector<glm::vec3> corners_;  // a mesh's vertices in the map, as window coordinates
    glm::ivec2 origin_{0}, mapSize_{0};
    glm::ivec2 drawnLow_{0}, drawnHigh_{-1};  // the texels drawn, as a box (inclusive)
    int width_ = 0, height_ = 0;
    glm::vec4 rect_{1.f, 1.f, 0.f, 0.f}, place_{1.f, 1.f, 0.f, 0.f};
};

}  // namespace engine::render
