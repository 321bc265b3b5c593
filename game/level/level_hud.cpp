/*
 * Keeps the driving display up to date by polling: each frame compares the crate counts, the
 * truck's place and tilt and the input state with what was last shown. onStart decides which
 * panels begin hidden; onFrame then updates the cargo, and the way and the stuck check once the
 * level manager has a truck. Bearings and distances are worked out on the ground plane, with the
 * camera's directions as reference, so the pointers turn with the view. The menu's levelFinished
 * and the crate counters are only read here.
 */
#include "game/level/level_hud.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/maths/maths.h"
#include "engine/os/platform.h"
#include "engine/render/camera.h"
#include "engine/store/settings.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/catalogue/progress_keys.h"
#include "game/level/game_menu.h"
#include "game/level/level_manager.h"
#include "game/level/level_route.h"
#include "game/level/level_state.h"
#include "game/level/small_in_volume.h"
#include "vehicle/controls.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_settings.h"

namespace game {

namespace {

// The counter's resting colour, followed by the colour it blinks in.
constexpr engine::Color kCounterColour{0.08f, 0.09f, 0.12f, 0.6f};
constexpr engine::Color kFlashColour{0.85f, 0.18f, 0.12f, 0.9f};

// Drops the height, so the y of the result is the world's z.
glm::vec2 ground(glm::vec3 v) { return {v.x, v.z}; }

void setActive(const engine::Ref<engine::SceneObject>& o, bool on) {
    // Calls through only on a real change, which lets the frame code ask for the same state again
    // and again.
    if (engine::SceneObject* p = o.get(); p && p->activeSelf() != on) p->setActive(on);
}

/// Turns a pointer whose picture points left so that it points `degrees` clockwise from up.
void turn(const engine::Ref<engine::SceneObject>& o, float degrees) {
    // A quarter turn clockwise brings the left-pointing picture upright, and the bearing is added
    // to that: for 90 degrees the angle is -180, which points it right.
    if (engine::SceneObject* p = o.get()) p->transform().setLocalEulerAngles({0.f, 0.f, -90.f - degrees});
}

/// The nearest point of a route's polyline to `p`, on the ground.
glm::vec3 nearestOnRoute(const LevelRoute& r, glm::vec3 p) {
    // The route must have at least one waypoint. With exactly one, the loop does not run and that
    // point is the answer.
    glm::vec3 best = r.waypoints.front();
    float bestD = std::numeric_limits<float>::max();
    const glm::vec2 q = ground(p);
    for (std::size_t i = 1; i < r.waypoints.size(); ++i) {
        const glm::vec2 a = ground(r.waypoints[i - 1]), b = ground(r.waypoints[i]);
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // The share of the segment at which q is nearest, held to its ends. From (0,0) to (10,0),
        // q = (3,4) gives t = 0.3 and a squared distance of 16; q = (14,0) is held at t = 1. Two
        // waypoints at the same place would divide by zero, so they give 0.
        const float t = len2 > 0.f ? std::clamp(glm::dot(q - a, ab) / len2, 0.f, 1.f) : 0.f;
        const glm::vec2 c = a + t * ab;
        const float d = glm::dot(q - c, q - c);
        if (d < bestD) {
            bestD = d;
            // Mixed in three dimensions, so the result has the road's height although the search
            // ignored it.
            best = glm::mix(r.waypoints[i - 1], r.waypoints[i], t);
        }
    }
    return best;
}

}  // namespace

float LevelHud::bearing(glm::vec3 from, glm::vec3 target, glm::vec3 forward, glm::vec3 right) {
    const glm::vec2 to = ground(target) - ground(from);
    // Closer than a tenth of a millimetre there is no direction to speak of, so the pointer goes
    // straight up.
    if (glm::dot(to, to) < 1e-8f) return 0.f;
    const float ahead = glm::dot(to, ground(forward));
    const float side = glm::dot(to, ground(right));
    // Sideways comes first so that 0 means ahead and angles grow to the right: 5 ahead and 5 to
    // the right gives 45, and 5 straight to the left gives -90.
    return glm::degrees(engine::maths::atan2(side, ahead));
}

float LevelHud::groundDistance(glm::vec3 a, glm::vec3 b) { return glm::length(ground(b) - ground(a)); }

void LevelHud::onStart() {
    // The hint names space as the brake: a room that gives space another job (the older rooms'
    // next-room key, which moves the handbrake before any start) gets no hint.
    const bool firstLevel = engine::settings().getInt(keys::kLevelSelect, keys::kLevelSelectDefault) == 0 &&
                            vehicle::handbrakeKey() == engine::Key::Space;
    setActive(hint, firstLevel);
    hintDone_ = !firstLevel;
    setActive(stuckPanel, false);
    setActive(roadPointer, false);
    // A desktop player drives with the keyboard or a controller; the touch buttons would only
    // cover the road until the screen is touched.
    touchHidden_ = engine::os::platform() == engine::os::Platform::DesktopPlayer && !engine::input().touchSeen() &&
                   vehicle::settings().mobileController == vehicle::MobileControl::TouchScreen;
    // Only the choice of scheme is hidden here; onFrame hides the touch buttons themselves.
    if (touchHidden_) setActive(controlScheme, false);
    const bool keyboard = engine::os::platform() == engine::os::Platform::DesktopPlayer && !engine::input().touchSeen();
    if (engine::ui::Text* t = hintLabel.get(); t && firstLevel && !keyboard && !touchHintText.empty()) t->text = touchHintText;
}

void LevelHud::showCargo() {
    const LevelState cargo = levelState();
    const int kept = cargo.cratesKept();
    const int loaded = cargo.cratesLoaded;
    // Must run before shownKept_ is updated below. The start value of -1 keeps the first reading
    // from counting as a loss; going from 5 to 4 flashes, going from 4 to 5 only rewrites the
    // label.
    if (kept < shownKept_ && shownKept_ >= 0) {
        flashLeft_ = flashSeconds;
        engine::events().emit("crateLeft", {{"onBed", std::int64_t{kept}}, {"loaded", std::int64_t{loaded}}});
    }
    if (kept != shownKept_ || loaded != shownLoaded_) {
        shownKept_ = kept;
        shownLoaded_ = loaded;
        if (engine::ui::Text* t = crateCounter.get()) t->text = std::to_string(kept) + " / " + std::to_string(loaded);
    }
    if (engine::ui::Image* back = counterBack.get()) {
        if (flashLeft_ > 0.f) {
            // Unscaled time lets the flash run out even while the game is paused or frozen.
            flashLeft_ -= engine::time().unscaledDeltaTime;
            // Three blinks over the flash.
            const bool lit = flashLeft_ > 0.f && std::fmod(flashLeft_ / flashSeconds * 3.f, 1.f) > 0.4f;
            // With the default 0.9 s, 0.8 left gives a phase of 0.67 and is lit, 0.7 left gives
            // 0.33 and is not. The frame that reaches 0 or below always puts the resting colour
            // back.
            back->color = lit ? kFlashColour : kCounterColour;
        }
    }
}

void LevelHud::showWay(const LevelManager& level, const glm::vec3& truck) {
    const engine::SceneObject* goal = level.goalPoint();
    const engine::render::Camera* cam = engine::render::Camera::main();
    if (!goal || !goal->activeSelf() || !cam) return;
    const engine::Transform& view = cam->transform();
    const glm::vec3 g = goal->transform().position();
    turn(goalPointer, bearing(truck, g, view.forward(), view.right()));
    const int metres = static_cast<int>(std::lround(groundDistance(truck, g)));
    if (metres != shownGoalMetres_) {
        shownGoalMetres_ = metres;
        if (engine::ui::Text* t = goalDistance.get()) t->text = std::to_string(metres) + " m";
    }

    if (!roadPointer) return;
    LevelRoute* route = route_.get();
    // A remembered route that has been switched off is dropped, and a new one is looked for.
    if (!route || !route->enabled() || !route->object().activeInHierarchy()) {
        route = nullptr;
        const double now = engine::time().timeSinceLevelLoad;
        if (now >= nextRouteSearch_) {
            route = LevelRoute::nearestActive(truck);
            route_ = route;
            // Only a failed search sets the delay: after a miss at 12.0 s the next try comes at
            // 13.0 s or later.
            if (!route) nextRouteSearch_ = now + 1.0;
        }
    }
    if (!route) return;
    const glm::vec3 road = nearestOnRoute(*route, truck);
    const float off = groundDistance(truck, road);
    const bool offRoad = off > offRoadMetres;
    setActive(roadPointer, offRoad);
    // On the road the arrow and its label are hidden, so they are not worked out.
    if (!offRoad) return;
    turn(roadArrow, bearing(truck, road, view.forward(), view.right()));
    const int roadMetres = static_cast<int>(std::lround(off));
    if (roadMetres != shownRoadMetres_) {
        shownRoadMetres_ = roadMetres;
        if (engine::ui::Text* t = roadDistance.get()) t->text = "Road " + std::to_string(roadMetres) + " m";
    }
}

void LevelHud::watchStuck(const glm::vec3& truckUp) {
    const GameMenu* menu = GameMenu::Instance().get();
    const bool finished = menu && menu->levelFinished;
    const bool counted = smallInVolume::canReset() && smallInVolume::numberOfCrates() > 0;
    // Any one of these restarts the count, so the truck must lie over without a break: 2.9 s on
    // its side and one frame upright begins again at 0. The tilt limit of 0.35 is about 70 degrees
    // from upright.
    if (!lyingOver(truckUp) || finished || !counted) {
        overFor_ = 0.f;
        if (stuck_) {
            stuck_ = false;
            setActive(stuckPanel, false);
        }
        return;
    }
    // Game time, so a paused level adds nothing.
    overFor_ += engine::time().deltaTime;
    // stuck_ limits the panel and the event to once for each spell of lying over.
    if (!stuck_ && overFor_ >= stuckSeconds) {
        stuck_ = true;
        setActive(stuckPanel, true);
        engine::events().emit("levelStuck", {{"level", std::int64_t{engine::settings().getInt(keys::kLevelSelect, keys::kLevelSelectDefault)}}});
    }
}

void LevelHud::onFrame() {
    showCargo();
    // Found once: a scene walk every frame would visit each of a level's hundreds of objects.
    if (!level_) level_ = engine::world().findComponent<LevelManager>();
    const LevelManager* lm = level_.get();
    const vehicle::VehicleController* truck = lm ? lm->currentVehicle() : nullptr;
    if (truck) {
        showWay(*lm, truck->transform().position());
        watchStuck(truck->transform().up());
    }
    if (!hintDone_ && engine::time().timeSinceLevelLoad >= hintSeconds) {
        hintDone_ = true;
        setActive(hint, false);
    }
    if (touchHidden_) {
        if (!controls_) controls_ = engine::world().findComponent<vehicle::VehicleControls>();
        vehicle::VehicleControls* controls = controls_.get();
        // A one-way switch: after the first touch or a change of scheme, nothing here hides the
        // touch controls again.
        if (engine::input().touchSeen() || vehicle::settings().mobileController != vehicle::MobileControl::TouchScreen) {
            touchHidden_ = false;
            setActive(controlScheme, true);
            if (controls) controls->refresh();
        } else if (controls) {
            // Checked each frame, so a group that is switched on elsewhere goes off again.
            if (engine::SceneObject* g = controls->group(vehicle::MobileControl::TouchScreen); g && g->activeSelf())
                g->setActive(false);
        }
    }
}

}  // namespace game
