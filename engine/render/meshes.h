#pragma once
// The built-in meshes: their geometry, and each on the GPU as one vertex array (position, normal,
// uv). Every triangle is wound counter-clockwise seen from outside the mesh, so back faces of the
// closed meshes (box, cylinder, sphere) can be culled; the plane is open and drawn two-sided.
// The round meshes come in levels of detail, finest first. Internal to engine/render.
#include "engine/render/gl_api.h"

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh_renderer.h"

namespace engine::render {

struct MeshVertex {
    glm::vec3 position, normal;
    glm::vec2 uv;
};

/// Bands of a round mesh stacked from the bottom up, most kMaxBands.
constexpr int kMaxBands = 16;

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<unsigned> indices;  // three a triangle
    bool twoSided = false;          // open: seen from both sides, never culled
    /// The sphere's triangles come in bands between its rings, the lowest first: where each band's
    /// triangles start in `indices`, and the height of its top (the mesh's own y). What lies below
    /// a height can be left out by starting past the bands whose tops are lower. Empty for the others.
    std::vector<unsigned> bandStart;
    std::vector<float> bandTop;
};

/// The first band of `d` that reaches above `y` (the mesh's own y): the bands before it lie wholly
/// at or below it. 0 for a mesh without bands or a height under its lowest band's top.
[[nodiscard]] int firstBandAbove(const MeshData& d, float y);

constexpr int kMaxLevels = 4;

/// Levels of detail of a mesh kind: 1 for the box and the plane, kMaxLevels for the round ones.
[[nodiscard]] int levelCount(Mesh m);
/// The geometry of a mesh kind at a level (0 is the finest, the only level before there were levels).
[[nodiscard]] MeshData meshData(Mesh m, int level);
/// The coarsest level whose outline stays within a quarter pixel of the round shape when the mesh's
/// radius covers `radiusPixels` on the screen. A few multiplications.
[[nodiscard]] int levelFor(Mesh m, float radiusPixels);
/// The level for a mesh placed by `model`, seen from `eye` with `pixelsPerMetre` pixels to a metre
/// one metre ahead; nothing nearer than `nearClip` counts as nearer.
[[nodiscard]] int levelFor(Mesh m, const glm::mat4& model, glm::vec3 eye, float pixelsPerMetre, float nearClip);
/// The level drawn for a mesh wholly beyond where shadows reach (far hills, cliffs, props): one
/// step coarser than `level`, the coarsest staying as it is. Their outlines stray by a few pixels
/// more, far off and in the haze, for fewer triangles on the one thread that sets them up.
[[nodiscard]] int farLevel(Mesh m, int level);

class MeshSet {
public:
    struct Gpu {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        bool twoSided = false;
        /// Where each band's triangles start in the index buffer (MeshData::bandStart).
        std::array<GLsizei, kMaxBands> bandStart{};
    };
    void create();
    void destroy();
    [[nodiscard]] const Gpu& get(Mesh m, int level = 0) const {
        return meshes_[static_cast<std::size_t>(m)][static_cast<std::size_t>(level)];
    }

private:
    std::array<std::array<Gpu, kMaxLevels>, 4> meshes_{};
};

}  // namespace engine::render
