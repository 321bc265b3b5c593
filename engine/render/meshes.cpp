/*
 * Generates the built-in unit meshes, picks how finely the round ones are drawn, and uploads them
 * to the GPU. MeshSet::create runs each mesh and level through meshData and upload, and destroy
 * releases the results. levelFor turns a mesh's size on screen into a level, using the same
 * segment tables that meshData builds from, so the error estimate matches the geometry. Spheres
 * also record where each horizontal band of triangles starts, so that low bands can be skipped.
 */
#include "engine/render/meshes.h"

#include <algorithm>
#include <cmath>

#include "engine/maths/maths.h"

namespace engine::render {

namespace {

// Winding: positions are in the engine's left-handed space, where a triangle that is counter-
// clockwise seen from outside has cross(b - a, c - a) pointing into the mesh.
struct Builder {
    MeshData d;
    // Adds a face from corner o along the edges du and dv. To follow the winding rule, cross(du,
    // dv) must point against n: the back face has (1, 0, 0) x (0, 1, 0) = (0, 0, 1) and n = (0, 0,
    // -1).
    void quad(glm::vec3 o, glm::vec3 du, glm::vec3 dv, glm::vec3 n) {
        // Taken before the pushes, so the indices stay right whatever the builder already holds.
        const unsigned b = static_cast<unsigned>(d.vertices.size());
        d.vertices.push_back({o, n, {0, 0}});
        d.vertices.push_back({o + du, n, {1, 0}});
        d.vertices.push_back({o + du + dv, n, {1, 1}});
        d.vertices.push_back({o + dv, n, {0, 1}});
        d.indices.insert(d.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    void triangle(unsigned a, unsigned b, unsigned c) { d.indices.insert(d.indices.end(), {a, b, c}); }
};

constexpr float kPi = 3.14159265f;

MeshData box() {
    // Corners are not shared between faces, since each face needs its own normal and uv: 24
    // vertices, not 8.
    Builder b;
    const float h = 0.5f;
    b.quad({-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // back (-Z)
    b.quad({h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // front (+Z)
    b.quad({h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // right
    b.quad({-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // left
    b.quad({-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});    // top
    b.quad({-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});  // bottom
    return b.d;
}

MeshData plane() {
    Builder b;
    b.quad({-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    // A lone sheet has no other face to cover its back; upload passes this flag on.
    b.d.twoSided = true;
    return b.d;
}

MeshData cylinder(int segments) {
    Builder b;
    auto& v = b.d.vertices;
    for (int s = 0; s <= segments; ++s) {  // side, with a seam so uv wraps once
        const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 n{engine::maths::cos(a), 0, engine::maths::sin(a)};
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        v.push_back({n * 0.5f + glm::vec3(0, -0.5f, 0), n, {u, 0}});
        v.push_back({n * 0.5f + glm::vec3(0, 0.5f, 0), n, {u, 1}});
    }
    for (int s = 0; s < segments; ++s) {
        // For s = 1, k is 2: vertices 2 and 3 are this bottom and top, 4 and 5 the next, giving
        // triangles (2, 5, 3) and (2, 4, 5).
        const unsigned k = static_cast<unsigned>(s * 2);  // bottom, top; then the next pair
        b.triangle(k, k + 3, k + 1);
        b.triangle(k, k + 2, k + 3);
    }
    // The caps repeat the rim positions because their normals point along Y, not outwards as on
    // the side.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? 0.5f : -0.5f;
        const glm::vec3 n{0, cap ? 1.f : -1.f, 0};
        const unsigned centre = static_cast<unsigned>(v.size());
        v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec2 c{engine::maths::cos(a), engine::maths::sin(a)};
            v.push_back({{c.x * 0.5f, y, c.y * 0.5f}, n, c * 0.5f + 0.5f});
        }
        for (int s = 0; s < segments; ++s) {
            const unsigned k = centre + 1 + static_cast<unsigned>(s);
            // The caps face opposite ways, so the rim order is swapped to keep the winding rule
            // for both.
            if (cap)
                b.triangle(centre, k, k + 1);
            else
                b.triangle(centre, k + 1, k);
        }
    }
    return b.d;
}

MeshData sphere(int rings, int segments) {
    Builder b;
    // Rows climb from the bottom pole (y = -0.5) to the top one. Band order, and with it
    // firstBandAbove, depends on this.
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const float phi = kPi * t;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float th = 2.f * kPi * u;
            const glm::vec3 n{engine::maths::sin(phi) * engine::maths::cos(th), -engine::maths::cos(phi), engine::maths::sin(phi) * engine::maths::sin(th)};
            b.d.vertices.push_back({n * 0.5f, n, {u, t}});
        }
    }
    const unsigned row = static_cast<unsigned>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        // Bands are stored bottom to top, so drawing from a band's start to the end of the indices
        // covers it and everything above. Its top is the height of the row that closes it.
        b.d.bandStart.push_back(static_cast<unsigned>(b.d.indices.size()));
        b.d.bandTop.push_back(b.d.vertices[static_cast<std::size_t>(r + 1) * row].position.y);
        for (int s = 0; s < segments; ++s) {
            const unsigned k = static_cast<unsigned>(r) * row + static_cast<unsigned>(s);
            // The rows at the poles are single points: one of each quad's triangles has no area there.
            if (r != rings - 1) b.triangle(k, k + row + 1, k + row);
            if (r != 0) b.triangle(k, k + 1, k + row + 1);
        }
    }
    return b.d;
}

// Segments around the round meshes, finest first; level 0 is the detail they always had.
constexpr std::array<int, kMaxLevels> kCylinderSegments{32, 16, 12, 8};
constexpr std::array<int, kMaxLevels> kSphereSegments{24, 16, 12, 8};

// How far inside the true outline the coarse shape lies, as a share of the radius, at `segments`
// segments around. A circle cut into n straight pieces strays by 1 - cos(pi / n); the sphere's
// facets span as much again from ring to ring, and their middles stray by 1 - cos^2(pi / n).
float strayShare(Mesh m, int segments) {
    // With 8 segments a cylinder strays by 1 - cos(22.5 degrees), about 0.076 of the radius, and a
    // sphere by about 0.146.
    const float c = engine::maths::cos(kPi / static_cast<float>(segments));
    return m == Mesh::Sphere ? 1.f - c * c : 1.f - c;
}

// Tries the coarsest level first and falls back to 0. A cylinder of radius 3 pixels strays 0.23 at
// 8 segments, so level 3 will do; at 10 pixels, 8 and 12 segments stray 0.76 and 0.34, but 16 only
// 0.19, so level 1 is taken.
int coarsestWithin(Mesh m, const std::array<int, kMaxLevels>& segments, float radiusPixels) {
    // A quarter of a pixel moves hardly any pixel centre across the outline.
    for (int level = kMaxLevels - 1; level > 0; --level)
        if (radiusPixels * strayShare(m, segments[static_cast<std::size_t>(level)]) <= 0.25f) return level;
    return 0;
}

MeshSet::Gpu upload(const MeshData& d) {
    MeshSet::Gpu g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    // The vertex array records this binding, so it must be bound now and stay bound until the
    // array itself is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(unsigned)), d.indices.data(),
                 GL_STATIC_DRAW);
    // Attributes 0, 1 and 2 are position, normal and uv; shaders drawing these meshes must use the
    // same locations.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // Unbound so that later buffer bindings cannot alter this mesh's vertex array.
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(d.indices.size());
    g.twoSided = d.twoSided;
    // Stops at the shorter of the two, and does nothing for meshes without bands.
    for (std::size_t band = 0; band < d.bandStart.size() && band < g.bandStart.size(); ++band)
        g.bandStart[band] = static_cast<GLsizei>(d.bandStart[band]);
    return g;
}

}  // namespace

// Bands before the result lie wholly at or below y, given in the mesh's own unit space. The
// coarsest sphere has tops near -0.35, 0, 0.35 and 0.5, so y = 0.1 gives band 2. A y above the
// mesh still gives the last band, and a mesh without bands gives 0.
int firstBandAbove(const MeshData& d, float y) {
    int band = 0;
    while (band + 1 < static_cast<int>(d.bandTop.size()) && d.bandTop[static_cast<std::size_t>(band)] <= y) ++band;
    return band;
}

// Flat faces gain nothing from fewer segments, so the box and plane have a single level.
int levelCount(Mesh m) { return m == Mesh::Cylinder || m == Mesh::Sphere ? kMaxLevels : 1; }

MeshData meshData(Mesh m, int level) {
    const auto l = static_cast<std::size_t>(std::clamp(level, 0, levelCount(m) - 1));
    switch (m) {
        case Mesh::Box: return box();
        case Mesh::Plane: return plane();
        case Mesh::Cylinder: return cylinder(kCylinderSegments[l]);
        // Half as many rings as segments gives equal angular steps both ways, which strayShare's
        // squared cosine assumes.
        case Mesh::Sphere: return sphere(kSphereSegments[l] / 2, kSphereSegments[l]);
    }
    return box();
}

int levelFor(Mesh m, float radiusPixels) {
    if (m == Mesh::Cylinder) return coarsestWithin(m, kCylinderSegments, radiusPixels);
    if (m == Mesh::Sphere) return coarsestWithin(m, kSphereSegments, radiusPixels);
    return 0;
}

int levelFor(Mesh m, const glm::mat4& model, glm::vec3 eye, float pixelsPerMetre, float nearClip) {
    if (levelCount(m) == 1) return 0;
    const glm::mat3 m3(model);
    // Unit meshes have radius 0.5, scaled by the longest axis, so a stretched mesh errs towards
    // the finer level.
    const float radius = 0.5f * std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
    // Measured to the near side, and held at the near clip distance for an eye close to or inside
    // the mesh. Radius 0.5 at 10.5 m with 500 pixels per metre at 1 m gives 0.5 * 500 / 10 = 25
    // pixels.
    const float distance = std::max(glm::length(glm::vec3(model[3]) - eye) - radius, nearClip);
    return levelFor(m, radius * pixelsPerMetre / distance);
}

// One step coarser, stopping at the last level: a box stays at 0.
int farLevel(Mesh m, int level) { return std::min(level + 1, levelCount(m) - 1); }

// Needs a current GL context; call destroy before creating again, since the stored handles are
// overwritten.
void MeshSet::create() {
    for (Mesh m : {Mesh::Box, Mesh::Cylinder, Mesh::Plane, Mesh::Sphere})
        for (int l = 0; l < levelCount(m); ++l)
            meshes_[static_cast<std::size_t>(m)][static_cast<std::size_t>(l)] = upload(meshData(m, l));
}

void MeshSet::destroy() {
    for (auto& levels : meshes_)
        for (auto& g : levels) {
            // The box and plane fill only level 0, so their other slots have nothing to delete.
            if (!g.vao) continue;
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
            // Clears the handles, so a repeated destroy does not delete names GL may have reused.
            g = {};
        }
}

}  // namespace engine::render
