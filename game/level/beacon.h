#pragma once
// Beacon: a tall light over the drop-off that stays in sight from anywhere in the level. Far off,
// a column a few metres wide would shrink to a thread of a pixel; the beacon widens with its
// distance from the main camera so that it is never narrower than `minPixels` on a 720-pixel-high
// screen (its height is left alone). Near the camera it keeps the width it was given.
// Cost per frame: one distance and, when the width changes by more than 1 %, one scale write
// (the column's own width is read from its mesh once, at start).
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace game {

class Beacon : public engine::Component {
public:
    float minPixels = 9.f;

    void onStart() override;
    void onLateFrame() override;

    /// How much wider than its own width a column `width` metres wide must be drawn at `distance`
    /// metres to be `minPixels` wide on a screen 720 pixels high seen through `fieldOfView`
    /// degrees (at least 1).
    [[nodiscard]] static float widening(float width, float distance, float fieldOfView, float minPixels);

private:
    glm::vec3 baseScale_{1.f};
    float width_ = 0.f;  ///< metres, as placed; 0 without a mesh
    float shown_ = 1.f;
};

}  // namespace game
