// Bodies and colliders: who owns a collider, poses written back, teleports, sleep, the frozen time
// scale, and the world refusing changes while it steps.
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/physics/bullet_access.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physicstest {
namespace {

using engine::physics::Rigidbody;

// Ownership is looked up from the collider's object upwards and follows bodies as they are enabled
// and disabled, so each change is checked straight away, with no frame run in between.
TEST_F(PhysicsTest, ColliderBelongsToTheNearestEnabledBodyAtOrAboveIt) {
    auto* root = object("Root", {0, 5, 0});
    auto* rootBody = body(root);
    auto* plain = box(object("Plain", {1, 5, 0}, root), {1, 1, 1});
    auto* inner = object("Inner", {-1, 5, 0}, root);
    auto* innerOwn = box(inner, {1, 1, 1});  // added before the object's body: still its own
    auto* innerBody = body(inner);
    // Deep has no body of its own, so it belongs to Inner's, the nearest above it, and not to
    // Root's.
    auto* deep = box(object("Deep", {-1, 6, 0}, inner), {1, 1, 1});
    auto* loose = box(object("Loose", {9, 0, 0}), {1, 1, 1});

    EXPECT_EQ(plain->attachedRigidbody(), rootBody);
    EXPECT_EQ(innerOwn->attachedRigidbody(), innerBody);
    EXPECT_EQ(deep->attachedRigidbody(), innerBody);
    EXPECT_EQ(loose->attachedRigidbody(), nullptr);

    innerBody->setEnabled(false);  // its colliders pass to the next body up
    EXPECT_EQ(innerOwn->attachedRigidbody(), rootBody);
    EXPECT_EQ(deep->attachedRigidbody(), rootBody);
    innerBody->setEnabled(true);
    EXPECT_EQ(deep->attachedRigidbody(), innerBody);

    rootBody->setEnabled(false);
    EXPECT_EQ(plain->attachedRigidbody(), nullptr);
    // Only Inner's body is left, yet all four colliders stay: losing its body does not take a
    // collider out of the world.
    EXPECT_EQ(physics.bodyCount(), 1u);
    EXPECT_EQ(physics.colliderCount(), 4u);
}

TEST_F(PhysicsTest, FallingBodyWritesItsPoseComesToRestSleepsAndWakesOnForce) {
    box(object("Ground", {0, -0.5f, 0}), {50, 1, 50});
    auto* c = crate("Crate", {0, 3, 0});
    auto* rb = c->getComponent<Rigidbody>();
    frames(10);
    EXPECT_LT(c->transform().position().y, 3.f) << "the step writes the body's pose to its Transform";
    EXPECT_LT(rb->velocity().y, -0.5f);
    frames(300);
    // The ground box is 1 high and centred at -0.5, so its top is at 0 and a resting crate's
    // centre lies half its height above that.
    EXPECT_NEAR(c->transform().position().y, 0.25f, 0.02f);
    EXPECT_TRUE(rb->isSleeping());
    // The body is asleep at this point, so the force has to wake it as well as push it; the height
    // checked below is above the resting 0.25.
    rb->addForce({0, 400, 0});
    frames(2);
    EXPECT_FALSE(rb->isSleeping());
    EXPECT_GT(c->transform().position().y, 0.3f);
}

// Gravity and drag are read when the body is enabled; their setters, and automation's writes through
// the registry, change a running body at once. The centre of mass has no setter: a running body
// refuses it in one line and keeps its value.
TEST_F(PhysicsTest, GravityAndDragChangeARunningBodyAtOnceAndTheCentreOfMassIsRefused) {
    // setField finds a field by its name, which needs the component types to be in the registry
    // first.
    engine::physics::registerComponents(engine::registry());
    struct Case {
        const char* what;
        std::function<void(Rigidbody&)> change;
    };
    const Case cases[] = {
        {"setter", [](Rigidbody& rb) { rb.setUseGravity(false); }},
        {"automation", [](Rigidbody& rb) {
             std::string error;
             EXPECT_TRUE(engine::content::setField(rb, "useGravity", "false", error)) << error;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* o = crate(std::string("Floating ") + c.what, {0, 50, 0});
        auto* rb = o->getComponent<Rigidbody>();
        frames(5);
        // Shows that gravity was acting before the change; without this, a body that never fell
        // would pass the check for no gravity below.
        ASSERT_LT(rb->velocity().y, -0.5f) << "falling";
        // Clears the speed gained so far, so any downward speed after the change can only come
        // from gravity still acting.
        rb->setVelocity({0, 0, 0});
        c.change(*rb);
        EXPECT_FALSE(rb->useGravity);
        frames(30);
        EXPECT_NEAR(rb->velocity().y, 0.f, 1e-4f) << "no gravity from the next step on";
        rb->setUseGravity(true);
        frames(5);
        EXPECT_LT(rb->velocity().y, -0.5f) << "and gravity again";
        // The next case puts its crate at the same spot, so this one is removed and a frame run
        // before that.
        engine.world().destroy(o);
        frames(1);
    }

    // Drag: two bodies sliding in the air without gravity, one given drag while it runs.
    auto* plain = crate("Plain", {0, 80, 0});
    // The undragged crate is the control: it must keep its speed of 4, so the other one's loss can
    // be put down to drag alone. They start 5 apart to keep clear of each other.
    auto* dragged = crate("Dragged", {5, 80, 0});
    frames(2);  // both running
    for (auto* o : {plain, dragged}) {
        o->getComponent<Rigidbody>()->setUseGravity(false);
        o->getComponent<Rigidbody>()->setVelocity({4, 0, 0});
    }
    std::string error;
    ASSERT_TRUE(engine::content::setField(*dragged->getComponent<Rigidbody>(), "drag", "0.9", error)) << error;
    frames(60);
    EXPECT_NEAR(plain->getComponent<Rigidbody>()->velocity().x, 4.f, 0.01f);
    EXPECT_LT(dragged->getComponent<Rigidbody>()->velocity().x, 1.f) << "drag 0.9 slows it within a second";
    EXPECT_FLOAT_EQ(dragged->getComponent<Rigidbody>()->drag, 0.9f);

    auto* rb = plain->getComponent<Rigidbody>();
    EXPECT_FALSE(engine::content::setField(*rb, "centerOfMass", "[0, -1, 0]", error));
    EXPECT_EQ(error, "/Plain component Rigidbody field 'centerOfMass': is read when the component is enabled; disable "
                     "it (or its object), set the field and enable it again");
    EXPECT_EQ(rb->centerOfMass, glm::vec3(0.f));
    // The value is taken in when the component is enabled, so the same write that was refused
    // above goes through once it is disabled.
    rb->setEnabled(false);
    EXPECT_TRUE(engine::content::setField(*rb, "centerOfMass", "[0, -1, 0]", error)) << error;
    EXPECT_EQ(rb->centerOfMass, glm::vec3(0, -1, 0));
    // The body is still disabled here, so this refusal comes from the value and not from the
    // component running; the mass stays at 1.
    EXPECT_FALSE(engine::content::setField(*rb, "mass", "0", error)) << "the setter keeps the positive check";
    EXPECT_FLOAT_EQ(rb->mass, 1.f);
}

TEST_F(PhysicsTest, MovingTheTransformOfADynamicBodyTeleportsIt) {
    box(object("Ground", {0, -0.5f, 0}), {50, 1, 50});
    auto* c = crate("Crate", {0, 0.25f, 0});
    frames(5);
    // The step normally writes the body's pose to the Transform. Here the new position has to go
    // the other way first, or the next step would put the crate back near x = 0.
    c->transform().setPosition({10, 4, 0});
    frames(2);
    const glm::vec3 p = c->transform().position();
    EXPECT_NEAR(p.x, 10.f, 1e-3f);
    EXPECT_GT(p.y, 3.8f);
    EXPECT_LT(p.y, 4.f) << "it falls on from where it was put";
}

// Counts the frames that reach components, to show that they go on while the simulation all but
// stops.
struct FrameCounter : engine::Component {
    int frames = 0;
    void onFrame() override { ++frames; }
};

TEST_F(PhysicsTest, FrozenTimeScaleLeavesBodiesAllButStillWhileFramesGoOn) {
    auto* c = crate("Crate", {0, 10, 0});
    auto* counter = c->addComponent<FrameCounter>();
    frames(30);
    const float y0 = c->transform().position().y;
    // The scale is tiny but not zero: 600 frames at a millionth add up to 0.0006 of one normal
    // frame, so even a crate already falling barely moves.
    engine::setTimeScale(0.000001f);
    frames(600);
    EXPECT_NEAR(c->transform().position().y, y0, 1e-4f);
    // 30 frames at normal speed and 600 at the tiny scale: the scale must not cost a component any
    // frame.
    EXPECT_EQ(counter->frames, 630);
    engine::setTimeScale(1.f);
    frames(30);
    EXPECT_LT(c->transform().position().y, y0 - 1.f);
}

TEST_F(PhysicsTest, ChangesAskedForWhileTheWorldStepsAreRefusedThenCarriedOut) {
    auto* late = object("Late", {0, 0, 0});
    // Made inactive before the box is added, so that collider starts outside the world and
    // switching the object on has to add it.
    late->setActive(false);
    auto* lateBox = box(late, {1, 1, 1});
    auto* early = object("Early", {3, 0, 0});
    auto* earlyBox = box(early, {1, 1, 1});
    // Carries the two objects into the callback and remembers whether it has already run.
    struct During {
        engine::SceneObject* on;
        engine::SceneObject* off;
        bool done = false;
    } during{late, early};
    // The simulation calls this from inside its step, the only place game code can never reach.
    engine::physics::bullet::dynamicsWorld(physics).setInternalTickCallback(
        [](btDynamicsWorld* w, btScalar) {
            // Bullet takes a plain function pointer, so the lambda cannot capture anything and
            // gets its state through the world's user info. That points at a local of this test,
            // which outlives the frames run below.
            auto* d = static_cast<During*>(w->getWorldUserInfo());
            // The callback comes with every internal step, and the switch is wanted once.
            if (d->done) return;
            d->done = true;
            d->on->setActive(true);
            d->off->setActive(false);
        },
        &during);
    frames(2);
    ASSERT_TRUE(during.done);
    EXPECT_TRUE(engine::log().contains("physics: cannot add a collider on 'Late' while the world steps"));
    EXPECT_TRUE(engine::log().contains("physics: cannot remove a collider on 'Early' while the world steps"));
    // The refusals hold only for the step itself: afterwards the world catches up with what the
    // objects now say, without a second request.
    EXPECT_TRUE(lateBox->inWorld());
    EXPECT_FALSE(earlyBox->inWorld());
    // The ray checks that queries see the change too, and not just the colliders' own flags.
    auto hit = physics.raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), lateBox);
    EXPECT_FALSE(physics.raycast({3, 5, 0}, {0, -1, 0}, 10));
}

TEST_F(PhysicsTest, RaycastNamesTheChildColliderOfACompoundBody) {
    auto* cart = object("Cart", {0, 1, 0});
    auto* rb = body(cart, 10, true);
    auto* left = box(object("Left", {-1, 1, 0}, cart), {1, 1, 1});
    auto* right = box(object("Right", {1, 1, 0}, cart), {1, 1, 1});
    for (auto [x, want] : {std::pair{-1.f, left}, std::pair{1.f, right}}) {
        auto hit = physics.raycast({x, 5, 0}, {0, -1, 0}, 10);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider.get(), want);
        EXPECT_EQ(hit->rigidbody.get(), rb);
        // The boxes are 1 high and centred at y = 1, so their tops are at 1.5 and a ray from 5
        // travels 3.5.
        EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
        EXPECT_NEAR(hit->normal.y, 1.f, 1e-3f);
    }
    // The boxes cover x from -1.5 to -0.5 and from 0.5 to 1.5, so a ray at 0 passes between them.
    // One shape around the whole body would be hit here.
    EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, -1, 0}, 10)) << "the gap between the two boxes";
    EXPECT_FALSE(physics.raycast({1, 5, 0}, {0, -1, 0}, 3)) << "beyond the maximum distance";
}

TEST_F(PhysicsTest, PickFindsTheColliderUnderAScreenPoint) {
    // Left-handed camera at the origin looking along +Z: screen right is world +X.
    const glm::vec2 screen{800, 600};
    const glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(60.f), 800.f / 600.f, 0.1f, 100.f) *
                         glm::lookAtLH(glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    auto* centre = object("Centre", {0, 0, 10});
    box(centre, {1, 1, 1});
    auto* rightObj = object("Right", {4, 0, 10});
    box(rightObj, {1, 1, 1});

    auto hit = physics.pick(vp, screen * 0.5f, screen);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), centre);
    const glm::vec4 clip = vp * glm::vec4(4, 0, 10, 1);
    // Turns clip coordinates into pixels, with y flipped because screen y grows downwards. For x =
    // 4 at depth 10 the divided x is about 0.52, so the pixel is about 608 of 800, in the middle
    // row.
    const glm::vec2 px{(clip.x / clip.w + 1) * 0.5f * screen.x, (1 - clip.y / clip.w) * 0.5f * screen.y};
    // Guards the camera's handedness: a mirrored view would put the box left of the centre.
    EXPECT_GT(px.x, screen.x * 0.5f);
    hit = physics.pick(vp, px, screen);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), rightObj);
    // Row 10 of 600 looks about 5.6 units up at depth 10, far above the boxes' tops at 0.5.
    EXPECT_FALSE(physics.pick(vp, {px.x, 10}, screen)) << "above the boxes there is nothing";
}

// A physics world numbers the bodies it makes by itself (a vehicle rig tells by the number whether
// its chassis body was made again): a world in an engine made after another one starts afresh.
TEST(PhysicsWorlds, EachNumbersItsOwnBodiesFromTheFirst) {
    std::vector<std::uint32_t> seen[2];
    // The scene lives inside the loop, so the first world is gone before the second is made.
    for (auto& numbers : seen) {
        PhysicsScene scene;
        auto* rb = scene.crate("Crate", {0, 1, 0})->getComponent<Rigidbody>();
        numbers.push_back(engine::physics::bullet::bodyGeneration(*rb));
        rb->setEnabled(false);
        // A disabled component has no body, which reads as 0; enabling it again gives the next
        // number, 2, and does not reuse 1.
        numbers.push_back(engine::physics::bullet::bodyGeneration(*rb));
        rb->setEnabled(true);
        numbers.push_back(engine::physics::bullet::bodyGeneration(*rb));
    }
    EXPECT_EQ(seen[0], (std::vector<std::uint32_t>{1, 0, 2})) << "made, gone, made again";
    EXPECT_EQ(seen[1], seen[0]) << "the second world counts from its own first body";
}

}  // namespace
}  // namespace physicstest
