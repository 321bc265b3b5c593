#pragma once
// LevelHud: what the level's screen tells the player while driving, on the level interface's HUD.
// - The cargo: crates on the bed against crates loaded ("3 / 5"); the counter flashes when one leaves.
// - The way: a pointer turned towards the drop-off as the camera sees it, with the distance in
//   metres along the ground; off the road, a second pointer back to the nearest point of it.
// - Stuck: a truck on its side or roof for `stuckSeconds` while crates are still counted shows
//   the stuck panel ("Stuck? Restart", with a restart button) and says so in the event record.
// - On the first level, a short hint of the controls and of the goal for its first seconds.
// - In a window, the touch buttons and the choice between them keep out of the way until the
//   screen has been touched.
// It writes its labels only when what they show changes.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
namespace vehicle {
class VehicleControls;
}

namespace game {

class LevelManager;
class LevelRoute;

class LevelHud : public engine::Component {
public:
    engine::Ref<engine::ui::Text> crateCounter;
    /// The counter's background: its colour flashes when a crate leaves the bed.
    engine::Ref<engine::ui::Image> counterBack;
    /// Turned about the screen's normal to point at the drop-off; its picture points left unturned.
    engine::Ref<engine::SceneObject> goalPointer;
    engine::Ref<engine::ui::Text> goalDistance;
    /// Shown while the truck is further than `offRoadMetres` from the level's route; its arrow
    /// (turned as the goal's) points back to the nearest point of the route.
    engine::Ref<engine::SceneObject> roadPointer;
    engine::Ref<engine::SceneObject> roadArrow;
    engine::Ref<engine::ui::Text> roadDistance;
    engine::Ref<engine::SceneObject> stuckPanel;
    /// Shown for `hintSeconds` of game time on global level 0.
    engine::Ref<engine::SceneObject> hint;
    /// The hint's text names the keys; where the screen has been touched, or outside a window,
    /// it says `touchHintText` instead.
    engine::Ref<engine::ui::Text> hintLabel;
    std::string touchHintText;
    /// The choice of touch controls (buttons, tilt, wheel): out of the way with the touch buttons.
    engine::Ref<engine::SceneObject> controlScheme;

    float offRoadMetres = 9.f;
    float stuckSeconds = 3.f;
    float hintSeconds = 14.f;
    /// Real seconds the counter flashes after a crate leaves.
    float flashSeconds = 0.9f;

    /// Where `target` lies as seen from `from` by a camera looking along `forward` with `right` to
    /// its right, on the ground: 0 straight ahead, +90 to the right, ±180 behind, in degrees.
    [[nodiscard]] static float bearing(glm::vec3 from, glm::vec3 target, glm::vec3 forward, glm::vec3 right);
    /// Metres between two points along the ground (height left out).
    [[nodiscard]] static float groundDistance(glm::vec3 a, glm::vec3 b);
    /// A truck whose up vector is this far from the sky lies on its side or roof.
    [[nodiscard]] static bool lyingOver(glm::vec3 truckUp) { return truckUp.y < 0.35f; }

    /// Seconds the truck has lain over so far (0 while it is on its wheels).
    [[nodiscard]] float overSeconds() const { return overFor_; }
    [[nodiscard]] bool stuckShown() const { return stuck_; }

    void onStart() override;
    void onFrame() override;

private:
    void showCargo();
    void showWay(const LevelManager& level, const glm::vec3& truck);
    void watchStuck(const glm::vec3& truckUp);

    int shownKept_ = -1, shownLoaded_ = -1;
    int shownGoalMetres_ = -1, shownRoadMetres_ = -1;
    float flashLeft_ = 0.f;
    float overFor_ = 0.f;
    bool stuck_ = false;
    bool hintDone_ = false;
    bool touchHidden_ = false;
    engine::Ref<LevelManager> level_;
    engine::Ref<vehicle::VehicleControls> controls_;
    /// The level's route, found once (finding it walks the scene); looked for again at most once a
    /// second while there is none.
    engine::Ref<LevelRoute> route_;
    double nextRouteSearch_ = 0.0;
};

}  // namespace game
