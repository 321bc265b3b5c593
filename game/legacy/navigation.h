#pragma once
// The older navigation aids: a heading strip of compass letters (compass01), a scrolling compass
// picture (compass_144), arrows that point at a target (waypointArrow, and wayPointArrow which takes
// the level's drop-off when it has none) and noRotate, which holds an object's world rotation.
// Yaw is a transform's world angle about the vertical axis in degrees, 0 up to 360.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

/// World yaw of `t` in degrees, 0 <= yaw < 360, with rounding noise of the rotation snapped away
/// (a turn authored as 90 degrees reads 90, not 89.99999). A rotation holding NaN reads 0.
[[nodiscard]] float yawDegrees(const engine::Transform& t);

class compass01 : public engine::Component {
public:
    engine::Transform* myTransform = nullptr;
    /// Heading in whole degrees, 0..359.
    int facingDir = 0;
    /// The same heading as -179..180.
    int degreeOffset = 0;

    void onStart() override;
    void onFrame() override;
    void onGui(engine::Gui& gui) override;
};

class compass_144 : public engine::Component {
public:
    /// The strip picture covering 360 degrees: a PNG under the content folder's textures/.
    std::string compTex;
    /// Main camera yaw as -180..180.
    float camAngle = 0.f;
    /// Drawn size of the strip in pixels, worked out at start.
    float texWidth = 0.f;
    float texHeight = 0.f;

    void onStart() override;
    void onGui(engine::Gui& gui) override;
};

class waypointArrow : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    void onStart() override;
    void onFrame() override;
};

/// Like waypointArrow, with the world's up as up; with no target it takes the scene's first goal
/// (SmallCrateDropOff) at start, and says so once if there is none.
class wayPointArrow : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    void onStart() override;
    void onFrame() override;
};

class noRotate : public engine::Component {
public:
    void onFrame() override;
};

}  // namespace game
