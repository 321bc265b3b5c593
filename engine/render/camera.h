#pragma once
// Camera: the viewpoint the scene is drawn from, looking along its object's +Z with +Y up
// (left-handed, as the Transform). The main camera is the first enabled one on an active object
// tagged "MainCamera", else the first enabled one. Its background colour is the sky.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/physics/raycast.h"

namespace engine::render {

/// The ray through a screen point is the physics one: one screen-to-ray function for picking and drawing.
using CameraRay = physics::Ray;

class Camera : public Component {
public:
    /// Vertical field of view in degrees.
    float fieldOfView = 60.f;
    /// Near and far clip distances in metres.
    float nearClip = 0.3f;
    float farClip = 1000.f;
    /// The sky: what shows where no mesh is drawn.
    Color backgroundColor{0.55f, 0.73f, 0.92f, 1.f};
    /// Fog: surfaces fade linearly into `fogColor` from `fogStart` to `fogEnd` metres from the
    /// camera, and are all fog beyond (the sky stays the background colour). With `fogEnd` 0 or less
    /// there is no fog of the camera's own, only the faint haze far off (from 15 % to 60 % of the
    /// far clip, at most 70 % towards the sky) that every scene has.
    Color fogColor{0.7f, 0.75f, 0.8f, 1.f};
    float fogStart = 0.f;
    float fogEnd = 0.f;

    [[nodiscard]] static Camera* main();

    /// World to camera space.
    [[nodiscard]] glm::mat4 view() const;
    /// Camera space to clip space (depth -1..1) for a width/height ratio.
    [[nodiscard]] glm::mat4 projection(float aspect) const;
    /// World to clip space for a screen of this many pixels.
    [[nodiscard]] glm::mat4 viewProjection(glm::vec2 screen) const;
    /// The ray from the camera through a screen point (pixels, origin top left): physics::screenRay
    /// with this camera's viewProjection.
    [[nodiscard]] CameraRay screenPointToRay(glm::vec2 point, glm::vec2 screen) const;
    /// Where a world point lands on the screen (pixels, origin top left); z is its distance ahead
    /// of the camera in metres (negative behind it).
    [[nodiscard]] glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::vec2 screen) const;

    void onEnable() override;
    void onDisable() override;

    [[nodiscard]] static const std::vector<Camera*>& active();
};

/// The one directional light: it shines along its object's +Z. The first enabled one is used.
class Light : public Component {
public:
    Color color{1.f, 0.97f, 0.9f, 1.f};
    float intensity = 1.f;
    /// Light from the sky that reaches every surface, also those facing away.
    Color ambient{0.42f, 0.46f, 0.52f, 1.f};
    /// Opaque meshes keep this light off what lies behind them, out to `shadowDistance` metres
    /// ahead of the camera (fading over its last fifth). Costs a depth pass of the scene a frame.
    static constexpr float kDefaultShadowDistance = 35.f;
    bool shadows = true;
    float shadowDistance = kDefaultShadowDistance;

    [[nodiscard]] static Light* main();

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine::render
