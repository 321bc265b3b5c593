// The drop-off's activation rules, with bodies entering a static trigger through the real physics:
// the entry count, the repeat rule, and what each mode does to its target.
#include "engine/content/content.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "game/level/small_crate_drop_off.h"
#include "tests/game/level_fixture.h"

namespace {

using game::Mode;
using game::SmallCrateDropOff;

class DropOff : public leveltest::LevelTest {
protected:
    /// A 4 m trigger at `kAt`, turned 90 degrees, with a drop-off set up by `setUp`.
    template <class F>
    SmallCrateDropOff* make(F setUp) {
        engine::World& w = engine.world();
        engine::SceneObject* o = w.createObject("DropOff");
        o->setActive(false);
        o->transform().setPose(kAt, engine::eulerDegrees({0, 90, 0}));
        auto* box = o->addComponent<engine::physics::BoxCollider>();
        box->size = {4, 4, 4};
        box->isTrigger = true;
        auto* d = o->addComponent<SmallCrateDropOff>();
        setUp(*d);
        o->setActive(true);
        return d;
    }
    /// A body appears inside the trigger; its entry is reported at the next physics step.
    void enter() {
        engine::SceneObject* o = engine.world().createObject("Body");
        o->setActive(false);
        o->transform().setPosition(kAt);
        o->addComponent<engine::physics::Rigidbody>()->setUseGravity(false);
        o->addComponent<engine::physics::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        o->setActive(true);
        runUntilStep(physics.stepCount() + 1);
    }
    engine::SceneObject* object(const char* name, bool active) {
        engine::SceneObject* o = engine.world().createObject(name);
        o->setActive(active);
        return o;
    }
    static constexpr glm::vec3 kAt{5, 2, 5};
};

TEST_F(DropOff, AnEntryFiresWhenTheCountReachesExactlyZeroOrEveryTimeWhenRepeating) {
    struct Case {
        int triggerCount;
        bool repeat;
        std::vector<bool> fires;  // per entry
        int countAfter;
    };
    const Case cases[] = {
        {1, false, {true, false, false}, -2},  // the defaults: the first entry only
        {2, false, {false, true, false}, -1},
        {1, true, {true, true, true}, -2},
        {0, false, {false, false}, -2},  // it goes below 0 and never meets it
        {0, true, {true, true}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("triggerCount " + std::to_string(c.triggerCount) + (c.repeat ? ", repeating" : ""));
        engine.world().destroyAll();
        engine::SceneObject* target = object("Target", false);
        SmallCrateDropOff* d = make([&](SmallCrateDropOff& s) {
            s.action = Mode::Activate;
            s.target = engine::Ref<engine::Object>(target);
            s.triggerCount = c.triggerCount;
            s.repeatTrigger = c.repeat;
        });
        for (std::size_t i = 0; i < c.fires.size(); ++i) {
            enter();
            EXPECT_EQ(target->activeSelf(), c.fires[i]) << "entry " << i + 1;
            target->setActive(false);
        }
        EXPECT_EQ(d->triggerCount, c.countAfter);
    }
}

TEST_F(DropOff, EachModeActsOnItsTarget) {
    engine::TemplateRef marker;
    std::string error;
    ASSERT_TRUE(engine::content::loadTemplate("level/goal_marker", marker, &error)) << error;

    // Each case in a world of its own, so no drop-off sees another case's bodies.
    // No target: the drop-off's own object.
    {
        engine.world().destroyAll();
        SmallCrateDropOff* d = make([](SmallCrateDropOff& s) { s.action = Mode::Deactivate; });
        enter();
        EXPECT_FALSE(d->object().activeSelf());
    }
    // Deactivate a scene object (Activate is the table above).
    {
        engine.world().destroyAll();
        engine::SceneObject* target = object("Shown", true);
        make([&](SmallCrateDropOff& s) {
            s.action = Mode::Deactivate;
            s.target = engine::Ref<engine::Object>(target);
        });
        enter();
        EXPECT_FALSE(target->activeSelf());
    }
    // Enable: a behaviour is switched on; a scene object as target does nothing.
    {
        engine.world().destroyAll();
        engine::SceneObject* holder = object("Label", true);
        auto* text = holder->addComponent<engine::ui::Text>();
        text->setEnabled(false);
        make([&](SmallCrateDropOff& s) {
            s.action = Mode::Enable;
            s.target = engine::Ref<engine::Object>(text);
        });
        enter();
        EXPECT_TRUE(text->enabled());

        engine.world().destroyAll();
        auto* other = object("Other", true)->addComponent<engine::ui::Text>();
        other->setEnabled(false);
        make([&](SmallCrateDropOff& s) {
            s.action = Mode::Enable;
            s.target = engine::Ref<engine::Object>(&other->object());
        });
        enter();
        EXPECT_FALSE(other->enabled()) << "a scene object is not a behaviour";
        EXPECT_TRUE(other->object().activeSelf());
    }
    // Replace: a copy of the source at the target's place, turned as the drop-off, and the target
    // goes; without a source nothing happens.
    {
        engine.world().destroyAll();
        engine::SceneObject* kept = object("Kept", true);
        make([&](SmallCrateDropOff& s) {
            s.action = Mode::Replace;
            s.target = engine::Ref<engine::Object>(kept);
        });
        enter();
        engine.frame();
        EXPECT_NE(engine.world().find("Kept"), nullptr) << "no source, no replacement";

        engine.world().destroyAll();
        engine::SceneObject* old = object("Old", true);
        old->transform().setPosition({-20, 0, 3});
        make([&](SmallCrateDropOff& s) {
            s.action = Mode::Replace;
            s.target = engine::Ref<engine::Object>(old);
            s.source = marker;
        });
        enter();
        engine.frame();  // the destroy is carried out at the end of the frame
        EXPECT_EQ(engine.world().find("Old"), nullptr);
        engine::SceneObject* copy = engine.world().find("GoalMarker");
        ASSERT_NE(copy, nullptr);
        EXPECT_LT(glm::length(copy->transform().position() - glm::vec3(-20, 0, 3)), 1e-4f);
        const glm::vec3 f = copy->transform().forward();
        EXPECT_NEAR(f.x, 1.f, 1e-4f) << "turned as the drop-off, 90 degrees";
    }
    // Animate: there is no animation component to play; it says so.
    {
        engine.world().destroyAll();
        engine::log().clear();
        make([](SmallCrateDropOff& s) { s.action = Mode::Animate; });
        enter();
        EXPECT_TRUE(engine::log().contains("has no animation to play"));
    }
}

}  // namespace
