#pragma once
// Autopilot: drives the player truck along the level's route (LevelRoute) like a player would, by
// writing the truck's control value through the vehicle package's driver path (vehicle::drive), the
// same path as the keys and the automation `drive` command. It never moves a body, so a level it
// completes (or fails) a player can complete (or fail) the same way.
//
// Its object is kept across scene loads: engaged in the menu, it picks up each level's truck and
// route as the level starts. Cost per physics step: a route projection, a short speed plan, one
// downward ray per ground sample and a velocity check per crate.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/autopilot/pilot.h"
#include "game/autopilot/route_path.h"

namespace engine {
class ComponentRegistry;
}
namespace engine::physics {
class Rigidbody;
}
namespace vehicle {
class VehicleController;
}

namespace game {

class LevelRoute;

class Autopilot : public engine::Component {
public:
    /// 0..1: 1 drives as gently as a patient player, 0 flat out and swerving. Editor-set.
    float care = 1.f;

    /// Switches the autopilot on with `care` (or changes the care of the one already on); it is
    /// created on an object of its own that survives scene loads.
    static Autopilot* engage(float care);
    /// Switches it off; the truck's pedals and steering are let go.
    static void disengage();
    [[nodiscard]] static Autopilot* instance() { return s_instance().get(); }

    /// True while it has a truck and a route to follow.
    [[nodiscard]] bool driving() const;
    /// Share of the route driven, 0..1.
    [[nodiscard]] float progress() const;
    [[nodiscard]] float routeLength() const { return path_.length(); }
    /// Crates on the bed now, and the most that have been on it since this truck was picked up.
    [[nodiscard]] int cratesRiding() const { return riding_; }
    [[nodiscard]] int cratesCarried() const { return carried_; }
    /// The speed its plan asks for now, m/s.
    [[nodiscard]] float plannedSpeed() const { return pilot_.plannedSpeed(); }

    void onCreate() override;
    void onPhysicsStep() override;
    void onDestroy() override;

private:
    void pickUp(vehicle::VehicleController& truck);
    void collectCrates();
    [[nodiscard]] float crateSlip(const vehicle::VehicleController& truck);
    void sampleGround(autopilot::Sense& sense) const;

    static engine::Ref<Autopilot>& s_instance();
    engine::Ref<vehicle::VehicleController> truck_;
    engine::Ref<LevelRoute> route_;
    autopilot::RoutePath path_;
    autopilot::Pilot pilot_;
    float appliedCare_ = -1.f;
    std::vector<engine::Ref<engine::physics::Rigidbody>> crates_;
    float sincePickUp_ = 0.f;
    float nextCrateScan_ = 0.f;
    float nextRouteSearch_ = 0.f;
    int riding_ = 0;
    int carried_ = 0;
};

/// Registers Autopilot (field `care`) and LevelRoute with the content registry.
void registerAutopilotComponents(engine::ComponentRegistry& r);

}  // namespace game
