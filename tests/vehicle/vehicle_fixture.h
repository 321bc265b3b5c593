/*
 * Runs real truck templates through simulated frames, so a test can watch whether a load of crates
 * stays on the bed. A test builds a VehicleScene, spawns a truck, calls loadCrates and then steps
 * time with run. The load can be measured in two ways: CrateCounter keeps a tally from trigger
 * events, while onBed works from the crates' current positions. counted reads that tally, so
 * loadCrates must have been called on the same truck first.
 */
#pragma once
// A headless engine with physics, the real content folder and a large flat ground; helpers to spawn
// trucks, load crates on their beds and count what stays there.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "tests/support/inert_cargo_types.h"
#include "vehicle/vehicle.h"

namespace vehicletest {

/// Counts the crates inside a trigger, from its enter and exit hooks.
class CrateCounter : public engine::Component {
public:
    int inside = 0;
    // The bool from compareTag adds 0 or 1, so colliders without the tag leave the tally alone.
    void onTriggerEnter(engine::Collider& c) override { inside += c.object().compareTag("crate"); }
    void onTriggerExit(engine::Collider& c) override { inside -= c.object().compareTag("crate"); }
};

struct VehicleScene {
    explicit VehicleScene(std::uint64_t seed = 1) : engine(engine::EngineConfig{1.0 / 60.0, seed}) {
        engine::log().setEcho(false);
        engine.addModule(&physics);
        engine::physics::registerComponents(engine::registry());
        engine::ui::registerComponents(engine::registry());
        engine::render::registerComponents(engine::registry());
        vehicle::registerComponents(engine::registry());
        testsupport::registerInertCargoTypes(engine::registry());
        std::string error;
        // EXPECT_TRUE is not fatal: a failed install fails the test with the error text, but the
        // constructor still goes on to build the ground.
        EXPECT_TRUE(engine::content::install(engine, TOVREN_CONTENT_DIR, &error)) << error;
        auto* ground = engine.world().createObject("Ground");
        // The box is 1 m thick and centred at y = -0.5, so its top face lies at y = 0.
        ground->transform().setPosition({0, -0.5f, 0});
        auto box = engine::makeComponent<engine::physics::BoxCollider>();
        box->size = {2000, 1, 2000};
        ground->addComponent(std::move(box));
    }

    vehicle::VehicleController* spawn(const std::string& truck, glm::vec3 at = {0, 0.8f, 0}, float yawDegrees = 0,
                                      bool player = true) {
        return vehicle::spawn("trucks/" + truck, at, engine::eulerDegrees({0, yawDegrees, 0}),
                              player ? vehicle::SpawnFlags{} : vehicle::SpawnFlags::parked());
    }

    /// Twelve 0.6 m, 25 kg crates on the bed: two across, three along, two layers.
    std::vector<engine::SceneObject*> loadCrates(vehicle::VehicleController& truck) {
        engine::SceneObject* volume = truck.object().findChild("BedVolume");
        // Used below as a point in the truck's frame, so BedVolume must sit directly under the
        // truck's object.
        const glm::vec3 c = volume->transform().localPosition();
        const glm::vec3 size = volume->getComponent<engine::physics::BoxCollider>()->size;
        // Attached before the crates exist, so that their entry into the trigger is counted.
        volume->addComponent<CrateCounter>();
        // Free space is shared out evenly: two crates leave three gaps across, three leave four
        // along. A bed 1.8 m wide gives gapX = (1.8 - 1.2) / 3 = 0.2 and crate centres at x = -0.4
        // and 0.4.
        const float floor = c.y - size.y / 2, gapX = (size.x - 1.2f) / 3, gapZ = (size.z - 1.8f) / 4;
        std::vector<engine::SceneObject*> crates;
        for (int layer = 0; layer < 2; ++layer)
            for (int ix = 0; ix < 2; ++ix)
                for (int iz = -1; iz <= 1; ++iz) {
                    // Half a crate is 0.3 m, so 0.31 leaves 1 cm under the lower layer and the
                    // 0.61 step leaves 1 cm between layers; the boxes do not start in overlap.
                    const glm::vec3 local{(ix ? 1.f : -1.f) * (0.3f + gapX / 2), floor + 0.31f + 0.61f * static_cast<float>(layer),
                                          c.z + static_cast<float>(iz) * (0.6f + gapZ)};
                    auto* o = engine.world().createObject("Crate" + std::to_string(crates.size()));
                    o->setTag("crate");
                    o->transform().setPose(truck.transform().transformPoint(local), truck.transform().rotation());
                    auto rb = engine::makeComponent<engine::physics::Rigidbody>();
                    rb->mass = 25;
                    o->addComponent(std::move(rb));
                    auto box = engine::makeComponent<engine::physics::BoxCollider>();
                    box->size = glm::vec3(0.6f);
                    o->addComponent(std::move(box));
                    crates.push_back(o);
                }
        return crates;
    }

    /// Crates whose centre lies within the bed (in the truck's frame), however the truck is turned.
    static int onBed(const vehicle::VehicleController& truck, const std::vector<engine::SceneObject*>& crates) {
        const engine::SceneObject* volume = truck.object().findChild("BedVolume");
        const glm::vec3 c = volume->transform().localPosition();
        // The 5 cm margin tolerates small shifts: on a bed 1.8 m wide the limit is 0.95, so a
        // centre 0.93 m off the middle counts and one at 0.96 does not.
        const glm::vec3 half = volume->getComponent<engine::physics::BoxCollider>()->size * 0.5f + 0.05f;
        int n = 0;
        for (const auto* o : crates) {
            const glm::vec3 d = truck.transform().inverseTransformPoint(o->transform().position()) - c;
            n += std::abs(d.x) < half.x && std::abs(d.y) < half.y && std::abs(d.z) < half.z;
        }
        return n;
    }
    static int counted(const vehicle::VehicleController& truck) {
        return truck.object().findChild("BedVolume")->getComponent<CrateCounter>()->inside;
    }

    /// Runs `seconds` of frames, calling `each(t)` with the game time before each frame.
    void run(float seconds, const std::function<void(float)>& each = {}) {
        // Adding 0.5 rounds to the nearest whole frame, so a product such as 5.9999 gives 6 frames
        // and not 5.
        const int n = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < n; ++i) {
            // The time passed here starts again from 0 on each call to run.
            if (each) each(static_cast<float>(i) / 60.f);
            engine.frame();
        }
    }

    engine::Engine engine;
    engine::physics::PhysicsWorld physics;
};

}  // namespace vehicletest
