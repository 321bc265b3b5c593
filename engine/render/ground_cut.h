#pragma once
// What of a mesh lies hidden under the ground the camera looks down on. A hill, a rock or a mound
// sunk into the ground is mostly below its top: drawn whole, the software rasteriser sets up, bins
// and shades the sunk part, and the ground then covers it. Cut at the ground's top (a clip plane),
// the picture is the same for much less work. Internal to engine/render.
#include <glm/glm.hpp>

#include "engine/render/mesh_renderer.h"

namespace engine::render {

/// No cut: the clip plane's height for meshes drawn whole.
constexpr float kNoGroundCut = -1e30f;
/// How far below the ground's top a mesh is cut: what lies on the ground (the road, a kerb's foot)
/// is never cut through, whatever the rounding of its vertices.
constexpr float kGroundCutMargin = 0.01f;

/// The ground: an opaque level box or plane whose top lies below the eye, around it. From an eye
/// above that top, every line of sight to a point below it within its span passes through the top
/// on its way (the top is convex and holds both ends' footprints), so that point cannot be seen.
/// Give it the frame's opaque meshes, then ask of each. A few dozen operations a mesh.
class GroundCut {
public:
    /// Forgets the ground. `nearReach` is how far the near clip plane's corners lie from the eye
    /// (metres): a top nearer the eye than that could be clipped away and show what lies under it.
    void reset(glm::vec3 eye, float nearReach);
    /// Takes the mesh placed by `model` as the ground if it is a level box or plane whose top lies
    /// below the eye, by more than the near plane's reach, and spans the eye's place. Of several,
    /// the one with the widest top counts.
    void consider(Mesh mesh, const glm::mat4& model);
    /// The height (world y, metres) below which the mesh placed by `model` lies hidden under the
    /// ground, or kNoGroundCut when none of it does or it reaches beyond the ground's span.
    [[nodiscard]] float cutFor(const glm::mat4& model) const;
    [[nodiscard]] bool found() const { return found_; }

private:
    glm::vec3 eye_{0.f};
    float nearReach_ = 0.f;
    bool found_ = false;
    float low_ = 0.f;     // the lowest point of the ground's top
    float area_ = 0.f;    // its top's horizontal area
    glm::vec2 centre_{0.f};  // its top's centre, and its edges' halves, over the ground plane (x, z)
    glm::vec2 halfU_{0.f}, halfW_{0.f};
};

}  // namespace engine::render
