/*
 * Connects the pilot, which only computes, to the running game. Each physics step looks up the
 * player truck, fills a Sense from its motion, the slide of its crates and rays cast on the ground
 * ahead, and hands the control that Pilot::decide returns to vehicle::drive. A change of truck
 * clears the route, path and crate list, and nothing is driven until a route with waypoints is
 * found. One instance at a time is registered in the game state, and only that one lets go of the
 * truck when destroyed.
 */
#include "game/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/game_state.h"
#include "game/level/level_route.h"
#include "vehicle/player.h"
#include "vehicle/vehicle_controller.h"

namespace game {

engine::Ref<Autopilot>& Autopilot::s_instance() { return gameState().autopilot; }

namespace {

// Only these two tags count as riding. isCrate also collects the missing ones, and crateSlip tests
// the tag again each step, so a listed crate counts just while it carries a bed tag.
bool inBed(const engine::SceneObject& o) { return o.compareTag("smallCrate") || o.compareTag("largeCrate"); }
bool isCrate(const engine::SceneObject& o) {
    return inBed(o) || o.compareTag("sMissing") || o.compareTag("largeMissing");
}

// Crate sets are switched on as the level starts, so the crates are looked for again a few times.
constexpr float kCrateScanFor = 2.f, kCrateScanEvery = 0.5f;
// With a 0.02 s step, gravity adds about 0.2 m/s, which stays inside this band.
constexpr float kHopDeadBand = 0.4f;  // m/s

}  // namespace

Autopilot* Autopilot::engage(float care) {
    Autopilot* a = s_instance().get();
    if (!a) {
        engine::SceneObject* o = engine::world().createObject("Autopilot");
        engine::world().keepAcrossLoads(o);
        a = o->addComponent<Autopilot>();
    }
    // Only the field changes here; the next driven physics step sees that it differs from
    // appliedCare_ and resets the pilot.
    a->care = std::clamp(care, 0.f, 1.f);
    return a;
}

void Autopilot::disengage() {
    if (Autopilot* a = s_instance().get()) engine::world().destroy(&a->object());
}

void Autopilot::onCreate() {
    if (s_instance() && s_instance().get() != this) {
        engine::world().destroy(&object());
        return;
    }
    s_instance() = this;
}

void Autopilot::onDestroy() {
    // A duplicate destroyed by onCreate ends up here too, and must not clear the registered
    // instance or release its truck.
    if (s_instance().get() != this) return;
    s_instance().reset();
    if (truck_ && vehicle::playerVehicle() == truck_.get()) vehicle::drive(0.f, 0.f, 0.f);
}

bool Autopilot::driving() const { return truck_ && route_ && !path_.empty(); }

float Autopilot::progress() const {
    if (!driving() || path_.length() <= 0.f) return 0.f;
    // The pilot's progress can run past the path's length beyond the goal, hence the clamp; a NaN
    // would pass through clamp, hence the finite test.
    const float share = pilot_.progress() / path_.length();
    return std::isfinite(share) ? std::clamp(share, 0.f, 1.f) : 0.f;
}

void Autopilot::pickUp(vehicle::VehicleController& truck) {
    truck_ = &truck;
    route_.reset();
    path_.assign({});
    crates_.clear();
    riding_ = carried_ = 0;
    sincePickUp_ = 0.f;
    nextCrateScan_ = 0.f;
    nextRouteSearch_ = 0.f;
    // Matches no care that engage() sets, so the pilot is reset before it first drives this truck,
    // and starts from the beginning of the route.
    appliedCare_ = -1.f;
}

void Autopilot::collectCrates() {
    crates_.clear();
    for (engine::physics::Rigidbody* rb : engine::world().findComponents<engine::physics::Rigidbody>())
        if (isCrate(rb->object())) crates_.emplace_back(rb);
}

// Returns the worst slip of any crate in the bed, in m/s, and updates the riding and carried
// counts on the way.
float Autopilot::crateSlip(const vehicle::VehicleController& truck) {
    const engine::physics::Rigidbody* body = truck.body();
    if (!body) return 0.f;
    const glm::vec3 com = truck.transform().transformPoint(body->centerOfMass);
    const glm::vec3 v = body->velocity(), w = body->angularVelocity(), up = truck.transform().up();
    float slip = 0.f;
    int riding = 0;
    for (const auto& ref : crates_) {
        const engine::physics::Rigidbody* crate = ref.get();
        if (!crate || !inBed(crate->object())) continue;
        ++riding;
        // Velocity of the bed at the crate's own place, turning included: at 0.5 rad/s, a crate 2
        // m from the centre of mass moves 1 m/s relative to it without sliding at all.
        const glm::vec3 bedHere = v + glm::cross(w, crate->transform().position() - com);
        // A resting crate carries a step's worth of gravity in its vertical speed: only a slide
        // along the bed counts in full, a hop only when it is clearly more than that.
        const glm::vec3 d = crate->velocity() - bedHere;
        const float vertical = glm::dot(d, up);
        // A 0.3 m/s slide with a 0.5 m/s hop gives max(0.3, 0.5 - 0.4) = 0.3.
        slip = std::max({slip, glm::length(d - up * vertical), std::abs(vertical) - kHopDeadBand});
    }
    riding_ = riding;
    carried_ = std::max(carried_, riding);
    return slip;
}

void Autopilot::sampleGround(autopilot::Sense& sense) const {
    sense.groundValid = false;
    engine::physics::PhysicsWorld* physics = engine::physics::PhysicsWorld::find();
    if (!physics) return;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < autopilot::kGroundSamples; ++i) {
        const float s = pilot_.progress() + autopilot::kGroundFirst + autopilot::kGroundSpacing * static_cast<float>(i);
        glm::vec3 p = path_.pointAt(s);
        // Starting 6 m above the higher of route and truck, the 20 m ray reaches 14 m below that
        // height. A miss is stored as NaN, which the pilot skips.
        p.y = std::max(p.y, sense.position.y) + 6.f;
        const auto hit = physics->raycast(p, {0.f, -1.f, 0.f}, 20.f);
        sense.ground[static_cast<std::size_t>(i)] = hit ? hit->point.y : nan;
    }
    sense.groundValid = true;
}

void Autopilot::onPhysicsStep() {
    vehicle::VehicleController* truck = vehicle::playerVehicle();
    if (!truck) return;
    if (truck != truck_.get()) pickUp(*truck);
    const float dt = engine::time().fixedDeltaTime;
    sincePickUp_ += dt;

    // The first search runs on the step the truck is picked up, then once a second until a route
    // turns up.
    if (!route_ && sincePickUp_ >= nextRouteSearch_) {
        nextRouteSearch_ = sincePickUp_ + 1.f;
        if (LevelRoute* r = LevelRoute::nearestActive(truck->transform().position())) {
            route_ = r;
            path_.assign(r->waypoints);
            std::vector<autopilot::SlowStretch> signs;
            for (const RouteSlowStretch& k : r->slowStretches) signs.push_back({k.from, k.to, k.speed});
            path_.assignSigns(signs);
            // A new route must not resume at the distance reached on an earlier one.
            appliedCare_ = -1.f;
        }
    }
    // With a 0.02 s step the scans fall near 0.02, 0.52, 1.02, 1.52 and 2.02 s; the added dt makes
    // room for the last.
    if (sincePickUp_ >= nextCrateScan_ && sincePickUp_ <= kCrateScanFor + dt) {
        nextCrateScan_ = sincePickUp_ + kCrateScanEvery;
        collectCrates();
    }
    if (!driving()) return;
    if (care != appliedCare_) {
        autopilot::Truck traits;
        traits.maxSteerDegrees = truck->maxSteerAngle;
        traits.topSpeed = truck->maxSpeed;
        // Read before the reset below, which wipes the pilot's whole state.
        const float progress = pilot_.progress();
        // Each seed weaves from its own point of the swing (seed 1 from its start), so runs with
        // several seeds show how much a level's outcome depends on luck.
        const double golden = 0.6180339887498949;
        // Only the fraction of a turn is kept: seed 2 gives 0.618, and seed 3 gives 1.236, so
        // 0.236.
        const double turns = static_cast<double>(engine::engine().config().seed - 1) * golden;
        traits.weavePhase = static_cast<float>(turns - std::floor(turns));
        pilot_.reset(care, traits);
        // A change of care mid-route keeps the place along it.
        if (appliedCare_ >= 0.f) pilot_.resume(progress);
        appliedCare_ = care;
    }

    autopilot::Sense sense;
    sense.position = truck->transform().position();
    sense.forward = truck->transform().forward();
    sense.speed = truck->forwardSpeed();
    sense.crateSlip = crateSlip(*truck);
    // Needs sense.position filled in first, since the rays start from the truck's height.
    sampleGround(sense);
    const vehicle::VehicleControl c = pilot_.decide(path_, sense, dt);
    vehicle::drive(c.throttle, c.brake, c.steer);
}

void registerAutopilotComponents(engine::ComponentRegistry& r) {
    // An editor-set care is not clamped here; Pilot::reset clamps its own copy to 0..1.
    r.add<Autopilot>("Autopilot", [](engine::FieldList<Autopilot>& f) { f.field("care", &Autopilot::care); });
    registerLevelRoute(r);
}

}  // namespace game
