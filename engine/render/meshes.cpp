#include "engine/render/meshes.h"

#include <cmath>
#include <vector>

#include <glm/glm.hpp>

namespace engine::render {

namespace {

struct Vertex {
    glm::vec3 position, normal;
    glm::vec2 uv;
};

struct Builder {
    std::vector<Vertex> v;
    std::vector<unsigned> i;
    void quad(glm::vec3 o, glm::vec3 du, glm::vec3 dv, glm::vec3 n) {
        const unsigned b = static_cast<unsigned>(v.size());
        v.push_back({o, n, {0, 0}});
        v.push_back({o + du, n, {1, 0}});
        v.push_back({o + du + dv, n, {1, 1}});
        v.push_back({o + dv, n, {0, 1}});
        i.insert(i.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
};

Builder box() {
    Builder b;
    const float h = 0.5f;
    b.quad({-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // back (-Z)
    b.quad({h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // front (+Z)
    b.quad({h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // right
    b.quad({-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // left
    b.quad({-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});    // top
    b.quad({-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});  // bottom
    return b;
}

Builder plane() {
    Builder b;
    b.quad({-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    return b;
}

Builder cylinder(int segments) {
    Builder b;
    const float pi2 = 6.2831853f;
    for (int s = 0; s <= segments; ++s) {  // side, with a seam so uv wraps once
        const float a = pi2 * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 n{std::cos(a), 0, std::sin(a)};
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        b.v.push_back({n * 0.5f + glm::vec3(0, -0.5f, 0), n, {u, 0}});
        b.v.push_back({n * 0.5f + glm::vec3(0, 0.5f, 0), n, {u, 1}});
    }
    for (int s = 0; s < segments; ++s) {
        const unsigned k = static_cast<unsigned>(s * 2);
        b.i.insert(b.i.end(), {k, k + 1, k + 3, k, k + 3, k + 2});
    }
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? 0.5f : -0.5f;
        const glm::vec3 n{0, cap ? 1.f : -1.f, 0};
        const unsigned centre = static_cast<unsigned>(b.v.size());
        b.v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int s = 0; s <= segments; ++s) {
            const float a = pi2 * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec2 c{std::cos(a), std::sin(a)};
            b.v.push_back({{c.x * 0.5f, y, c.y * 0.5f}, n, c * 0.5f + 0.5f});
        }
        for (int s = 0; s < segments; ++s) {
            const unsigned k = centre + 1 + static_cast<unsigned>(s);
            b.i.insert(b.i.end(), {centre, k, k + 1});
        }
    }
    return b;
}

Builder sphere(int rings, int segments) {
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const float phi = 3.14159265f * t;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float th = 6.2831853f * u;
            const glm::vec3 n{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
            b.v.push_back({n * 0.5f, n, {u, t}});
        }
    }
    const unsigned row = static_cast<unsigned>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const unsigned k = static_cast<unsigned>(r) * row + static_cast<unsigned>(s);
            b.i.insert(b.i.end(), {k, k + row, k + row + 1, k, k + row + 1, k + 1});
        }
    return b;
}

MeshSet::Gpu upload(const Builder& b) {
    MeshSet::Gpu g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.v.size() * sizeof(Vertex)), b.v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.i.size() * sizeof(unsigned)), b.i.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(b.i.size());
    return g;
}

}  // namespace

void MeshSet::create() {
    meshes_[static_cast<std::size_t>(Mesh::Box)] = upload(box());
    meshes_[static_cast<std::size_t>(Mesh::Cylinder)] = upload(cylinder(32));
    meshes_[static_cast<std::size_t>(Mesh::Plane)] = upload(plane());
    meshes_[static_cast<std::size_t>(Mesh::Sphere)] = upload(sphere(12, 24));
}

void MeshSet::destroy() {
    for (auto& g : meshes_) {
        if (!g.vao) continue;
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
        g = {};
    }
}

}  // namespace engine::render
