#pragma once
// MeshRenderer: draws one of the built-in meshes at its object's pose, in a material colour with an
// optional texture. Meshes are unit sized around their centre: a 1 m box; a cylinder 1 m across and
// 1 m tall along local Y; a 1 m square plane in local XZ facing +Y; a sphere 1 m across. `size`
// and the object's scale stretch them. Only enabled renderers on active objects are visited.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine::render {

enum class Mesh : std::uint8_t { Box, Cylinder, Plane, Sphere };

class MeshRenderer : public Component {
public:
    Mesh mesh = Mesh::Box;
    /// Multiplies the texture; alpha below 1 draws see-through (after the opaque meshes).
    Color color{1.f, 1.f, 1.f, 1.f};
    /// A PNG under the content folder's textures/ ("road.png"); empty for the plain colour.
    std::string texture;
    /// Texture repeats across the mesh, and where it starts (scroll it to animate a belt or a road).
    glm::vec2 mainTextureScale{1.f, 1.f};
    glm::vec2 mainTextureOffset{0.f, 0.f};
    /// Size and offset of the mesh in the object's local space (metres before the object's scale).
    glm::vec3 size{1.f};
    glm::vec3 center{0.f};
    /// Drawn in its colour without light (markers, glowing signs).
    bool unlit = false;
    /// Keeps the sun off what lies behind it (when opaque). Off for a roof over a showroom that the
    /// sun should light anyway, or a ground that nothing lies under.
    bool castShadows = true;

    /// The renderers that draw this frame, in the order they were enabled. No allocation.
    [[nodiscard]] static const std::vector<MeshRenderer*>& active();

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine::render
