#pragma once
// Draws the 3D scene: every active MeshRenderer, lit by the main light, seen by a camera. Opaque
// meshes first, then see-through ones blended over them. Before the frame, the opaque meshes are
// drawn once more into the light's shadow map (shadow_map.h). Renderers sharing a mesh, its level of
// detail and a texture are drawn as one instanced call: on a software rasteriser each call has a
// large fixed cost. Closed meshes are drawn without their back faces, and round ones with fewer
// segments the smaller they are on the screen. The ground and what lies flat on it (the road, its
// markings) are not drawn into the shadow map: their shadows could not be seen; they are drawn after
// the opaque meshes standing on them, so that what those hide is not shaded. What stands still is
// drawn into a map of its own, again only when the map's region or the light moves or one of them
// moves; what moves (a truck, its load) is drawn over a copy of that map, in the frames it has moved.
// What is sunk into the ground the camera looks down on (hills, rocks) is cut at its top: the
// software rasteriser sets up and bins every triangle on one thread, which bounds the frame.
// Internal to engine/render.
#include "engine/render/gl_api.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/ground_cut.h"
#include "engine/render/meshes.h"
#include "engine/render/shadow_map.h"
#include "engine/render/textures.h"

namespace engine::render {

class Camera;

struct DrawOptions;

/// What the scene shader is given for a frame: the light, the fog and the shadow map's fit, as
/// the camera and the main light (or the default light, without one) set them.
struct SceneConstants {
    glm::mat4 viewProjection{1.f};
    glm::vec3 eye{0.f}, lightDir{0.f}, lightColor{0.f}, ambient{0.f};
    /// Fog: where it starts, one over the distance it thickens over, the most it hides; its colour.
    glm::vec3 fog{0.f}, fogColor{0.f};
    /// Whether the shadow map is drawn this frame, and how it is fitted.
    bool shadows = false;
    ShadowView shadow;
    /// Metres off a surface its shadow is looked up at; where shadows start to fade out and one
    /// over the distance they fade over.
    float shadowOffset = 0.f;
    glm::vec2 shadowFade{0.f};
    /// Where the moving casters' own map counts (the sun's map's texture space, x0, y0, x1, y1;
    /// empty without one) and how the sun's map's texture space maps to it (scale xy, offset zw).
    glm::vec4 moverRect{1.f, 1.f, 0.f, 0.f}, moverPlace{1.f, 1.f, 0.f, 0.f};
    [[nodiscard]] static SceneConstants of(const Camera& camera, glm::vec2 screen);
    /// No shadow map this frame: every surface gets the light.
    void dropShadows();
    /// Whether some of the unit mesh placed by `model` lies near enough the eye for a shadow on
    /// it to show. Meshes wholly beyond (far props, hills, cliffs) are drawn with the shader
    /// without the lookup: the same picture for a fifth less work a pixel.
    [[nodiscard]] bool shadowsReach(const glm::mat4& model) const;
    /// Whether all of the unit mesh placed by `model` lies beyond where the light's shadows reach,
    /// with or without shadows this frame: such meshes are drawn a level of detail coarser
    /// (meshes.h), so that the picture does not hang on whether shadows are drawn.
    [[nodiscard]] bool beyondShadowReach(const glm::mat4& model) const;
    /// How far from the eye the light's shadows reach (metres), kept when shadows are dropped.
    float shadowReach = 0.f;
};

/// The scene shader's uniforms in one program.
struct SceneUniforms {
    void locate(GLuint program);
    /// Sets every uniform of the program in use; the shadow map is read from texture unit 1, the
    /// moving casters' from unit 3.
    void set(const SceneConstants& c) const;
    GLint viewProjection = -1, lightDir = -1, lightColor = -1, ambient = -1, eye = -1, fog = -1, fogColor = -1,
          worldToMap = -1, shadowOffset = -1, shadowFade = -1, tex = -1, shadowMap = -1,
          moverMap = -1, moverRect = -1, moverPlace = -1;
};

class ScenePass {
public:
    bool create(std::string* error);
    void destroy();
    /// Gathers the meshes to draw and draws the shadow map. Call before binding and clearing the
    /// frame's framebuffer: a software rasteriser finishes a framebuffer's work when another is bound.
    void prepare(const Camera& camera, glm::vec2 screen, TextureCache& textures, const DrawOptions& options);
    /// Draws what `prepare` gathered into the bound framebuffer, whose size is `screen` pixels.
    /// Returns the meshes drawn.
    int draw(const DrawOptions& options);
    /// The scene's shader, as its GLSL source (for drawing the same frame by other means). The
    /// untextured variant leaves out the texture lookup: meshes without a texture skip it; the
    /// unshadowed one leaves out the shadow map's, for frames drawn without a map.
    [[nodiscard]] static const char* vertexSource();
    [[nodiscard]] static const char* fragmentSource(bool textured, bool shadowed = true);
    /// Draw calls and triangles submitted in the last frame.
    [[nodiscard]] int calls() const { return calls_; }
    [[nodiscard]] std::int64_t triangles() const { return triangles_; }
    /// Frames that drew into the shadow map they look up (the moving casters' own map included),
    /// and of those, the ones that drew the map of what stands still (the first frame, a moved
    /// region or light, a still caster that moved).
    [[nodiscard]] std::int64_t mapsDrawn() const { return mapsDrawn_; }
    [[nodiscard]] std::int64_t stillMapsDrawn() const { return stillMapsDrawn_; }
    /// Meshes drawn cut at the ground's top in the last frame (ground_cut.h).
    [[nodiscard]] int groundCuts() const { return cuts_; }
    /// Frames that rasterised the moving casters into their own map on the CPU.
    [[nodiscard]] std::int64_t moversRasterised() const { return moversRasterised_; }

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 normal[3];  // rows of the normal matrix; normal[0].w holds the unlit flag
        glm::vec4 color;
        glm::vec4 uv;  // scale xy, offset zw
    };
    struct Item {
        std::uint64_t key;  // transparent, flat, beyond the shadows, in the movers' map, mirrored, first band, texture, level, mesh: one group per key
        float order;        // within a group: minus the top of what lies flat (highest first), else 0
        std::uint32_t index;
    };
    /// Which map holds a caster as drawn: none yet, the map of what stands still, or the map looked
    /// up, drawn over a copy of that one.
    enum class Layer : std::uint8_t { None, Still, Moving };
    /// A caster followed from frame to frame, by its renderer.
    struct Tracked {
        const MeshRenderer* who;
        std::uint64_t key;
        glm::mat4 model;  // last frame's
        glm::mat4 drawn;  // as its layer holds it
        std::uint32_t slot;  // its place in casters_ this frame
        int still;           // frames it has stood still
        Layer layer;
    };
    /// Keeps the map's region while the view's fit stays on the same grid point and the light stays
    /// put; false when the region has moved.
    bool keepRegion();
    /// Follows the casters from the last frame: which layer each goes in, and which maps are stale.
    void track(bool regionMoved, bool* stillStale, bool* movingStale);
    void collect(const Camera& camera, glm::vec2 screen, TextureCache& textures, const DrawOptions& options);
    /// Sorts the casters into the layers `track` put them in.
    void split();
    /// Gives the meshes that can lie in the moving casters' own map the program that looks it up.
    void markMoverReceivers();
    /// Lays the frame's instances out for the instance buffer (the frame's, then the casters of
    /// each layer) and writes them there.
    void upload();
    static bool byKey(const Item& a, const Item& b);
    /// The pixels (x0, y0, x1, y1, the ends exclusive) where the moving casters' shadows can fall
    /// on the meshes of items [first, end).
    [[nodiscard]] glm::ivec4 moverScissor(const std::vector<Item>& items, std::size_t first, std::size_t end) const;
    /// Draws the moving casters over a copy of the map of what stands still: all of it, or only
    /// where the last frame's moving casters were drawn.
    void drawMoving(bool wholeMap);
    /// Draws the groups of `items`, whose instances start at `base` in the instance buffer.
    void drawGroups(const std::vector<Item>& items, std::size_t base, bool shadowPass, bool cullBackFaces);
    MeshSet meshes_;
    /// The meshes' geometry, for rasterising the moving casters on the CPU: [mesh][level].
    std::array<std::array<MeshData, kMaxLevels>, 4> geometry_{};
    /// Rasterises the moving casters into the map of their own; false when they spread too far
    /// for it, to be drawn over a copy of the map of what stands still instead.
    bool rasteriseMoving();
    /// The map of what stands still, and the map looked up when something moves: a copy of it with
    /// the moving casters drawn over it. With nothing moving the first is looked up.
    ShadowMap stillMap_, map_;
    /// The moving casters' own map, looked up beside the map of what stands still while they fit
    /// in it; `moversHeld_` while it holds them as they are.
    MoverMap movers_;
    bool moversHeld_ = false;
    int moversIdle_ = 0;  // frames the moving casters' own map has been looked up unchanged
    GLuint lookedUp_ = 0;
    SceneConstants constants_;
    glm::vec2 screen_{0.f};
    GLuint white_ = 0;  // the texture of untextured meshes: their groups use the untextured program
    GLuint programs_[3][2] = {};  // [without a map, the sun's map, both maps][untextured, textured]
    SceneUniforms uniforms_[3][2];
    GLuint instanceBuffer_ = 0;
    std::vector<Instance> instances_, sorted_;
    std::vector<const MeshRenderer*> owners_;  // by instance
    std::vector<Item> items_;
    /// The opaque meshes that cast into the shadow map, at the map's levels of detail, and those of
    /// them in each layer; the layers' instances follow the frame's in the instance buffer.
    std::vector<Item> casters_, stillCasters_, movingCasters_;
    std::vector<Layer> layerOf_;  // by place in casters_
    /// The ground under the map's region: it and what lies flat on it are left out of the map.
    ShadowGround ground_;
    /// The ground the camera looks down on: what lies under it is cut away.
    GroundCut cut_;
    int cuts_ = 0;
    /// The casters as the maps hold them, by renderer; and this frame's, being matched to them.
    std::vector<Tracked> tracked_, matched_;
    /// The region the maps cover and the light they were drawn in.
    ShadowView region_;
    glm::vec3 regionLight_{0.f};
    bool regionFitted_ = false;
    /// Whether the map looked up holds the map of what stands still with the moving casters over
    /// it, and where they were drawn (texels).
    bool composed_ = false;
    glm::ivec4 movingTexels_{0};
    std::int64_t mapsDrawn_ = 0, stillMapsDrawn_ = 0, moversRasterised_ = 0;
    std::size_t bufferCapacity_ = 0;
    int calls_ = 0;
    std::int64_t triangles_ = 0;
};

}  // namespace engine::render
