#pragma once
// A headless engine with a physics world, and small builders for boxes, bodies and triggers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace physicstest {

/// Writes "Object.enter(Other)" / "Object.exit(Other)" for every trigger hook it receives.
class TriggerRecorder : public engine::Component {
public:
    std::vector<std::string>* journal = nullptr;
    void onTriggerEnter(engine::Collider& other) override { note("enter", other); }
    void onTriggerExit(engine::Collider& other) override { note("exit", other); }

private:
    void note(const char* what, engine::Collider& other) {
        journal->push_back(object().name() + "." + what + "(" + other.object().name() + ")");
    }
};

/// The engine and its physics world; the scene is built by the helpers.
struct PhysicsScene {
    PhysicsScene() {
        engine::log().setEcho(false);
        engine.addModule(&physics);
    }

    engine::SceneObject* object(const std::string& name, glm::vec3 position, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = engine.world().createObject(name, parent);
        o->transform().setPosition(position);
        return o;
    }
    engine::physics::BoxCollider* box(engine::SceneObject* o, glm::vec3 size, bool trigger = false) {
        auto c = engine::makeComponent<engine::physics::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return static_cast<engine::physics::BoxCollider*>(o->addComponent(std::move(c)));
    }
    engine::physics::Rigidbody* body(engine::SceneObject* o, float mass = 1.f, bool kinematic = false) {
        auto rb = engine::makeComponent<engine::physics::Rigidbody>();
        rb->mass = mass;
        rb->isKinematic = kinematic;
        return static_cast<engine::physics::Rigidbody*>(o->addComponent(std::move(rb)));
    }
    /// A dynamic box: body first, then its collider on the same object.
    engine::SceneObject* crate(const std::string& name, glm::vec3 position, float size = 0.5f) {
        engine::SceneObject* o = object(name, position);
        body(o);
        box(o, glm::vec3(size));
        return o;
    }
    void record(engine::SceneObject* o) { o->addComponent<TriggerRecorder>()->journal = &journal; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }

    engine::Engine engine;
    engine::physics::PhysicsWorld physics;
    std::vector<std::string> journal;
};

class PhysicsTest : public ::testing::Test, public PhysicsScene {};

}  // namespace physicstest
