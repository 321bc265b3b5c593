// The older scene props through the real engine: spinners, texture scrollers with their own and the
// shared settings, the clickable marker rebuilt from random parts, the fall damper, the pickup and
// the speed probe.
#include <cmath>

#include "game/legacy/navigation.h"
#include "game/legacy/props.h"
#include "tests/game/legacy_fixture.h"

using engine::physics::BoxCollider;
using engine::physics::Rigidbody;
using engine::render::MeshRenderer;
using legacytest::LegacyTest;

namespace {

// Builds physics objects in the order the engine needs: fields that are read on enabling are set
// on a loose component, which is then handed to an object. Tests that add a collider or body
// directly and change such fields afterwards would not see the change take effect.
class Props : public LegacyTest {
protected:
    /// A box collider as a scene file makes it: its fields are read when it is enabled.
    static std::unique_ptr<BoxCollider> box(glm::vec3 size, bool trigger = false) {
        auto c = engine::makeComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    Rigidbody* body(const char* name, glm::vec3 at, glm::vec3 velocity) {
        auto* o = object(name);
        o->transform().setLocalPosition(at);
        auto made = engine::makeComponent<Rigidbody>();
        made->useGravity = false;  // read when the body is enabled
        // The object takes ownership here and the pointer returned is only borrowed. With gravity
        // off, the velocity set below is the only motion the body starts with.
        auto* b = static_cast<Rigidbody*>(o->addComponent(std::move(made)));
        o->addComponent<BoxCollider>();
        b->setVelocity(velocity);
        return b;
    }
};

TEST_F(Props, SpinnersTurnAboutTheirLocalVerticalAxis) {
    auto* own = object("Own");
    own->transform().setLocalEulerAngles({0, 10, 0});
    own->addComponent<game::demoSpin>()->spinRate = 45.f;
    auto* a = object("SharedA");
    auto* b = object("SharedB");
    a->addComponent<game::spin>();
    b->addComponent<game::spin>();
    // Set through the class after both components exist, so neither can be relying on a rate
    // copied when it was added.
    game::spin::spinRate() = -30.f;
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);  // one second
    // 10 degrees at the start plus 45 in one second gives 55. The shared rate of -30 gives 330
    // because the yaw is read in the range from 0 up to 360.
    EXPECT_NEAR(game::yawDegrees(own->transform()), 55.f, 0.05f);
    EXPECT_NEAR(game::yawDegrees(a->transform()), 330.f, 0.05f);
    EXPECT_NEAR(game::yawDegrees(b->transform()), 330.f, 0.05f) << "one rate for every spin";
}

TEST_F(Props, TextureMoversScrollOnlyTheVerticalOffset) {
    struct Case {
        float speed;
        bool pingPong;
        float range, offset;
    };
    // Without ping-pong the offset is time × speed, and range and offset play no part even though
    // they are set. With it, the offset is sin(time × speed) × range + offset, so the third case
    // stays between 0.4 and 0.6.
    for (const Case& c : {Case{1.f, false, 0.45f, 0.25f}, Case{2.f, true, 0.45f, 0.25f}, Case{-3.f, true, 0.1f, 0.5f}}) {
        auto* own = object("Own");
        auto* ownMesh = own->addComponent<MeshRenderer>();
        // A horizontal offset other than zero shows up a mover that overwrites x.
        ownMesh->mainTextureOffset = {0.3f, 0.f};
        auto* mover = own->addComponent<game::demoTextureMover>();
        mover->movementSpeed = c.speed;
        mover->pingpong = c.pingPong;
        mover->pingPongRange = c.range;
        mover->pingPongOffset = c.offset;
        auto* shared = object("Shared");
        auto* sharedMesh = shared->addComponent<MeshRenderer>();
        // The centre of the ping-pong belongs to each textureMover, while speed, mode and range
        // are shared by all of them and set through the class.
        shared->addComponent<game::textureMover>()->pingPongOffset = c.offset;
        game::textureMover::movementSpeed() = c.speed;
        game::textureMover::pingPong() = c.pingPong;
        game::textureMover::pingPongRange() = c.range;
        frames(7);
        // The scroll follows the engine's total time, not the time since the mover was added. The
        // clock runs on from case to case, so the expectation is taken from it and not from the
        // seven frames.
        const float v = static_cast<float>(engine.clock().time) * c.speed;
        const float expected = c.pingPong ? std::sin(v) * c.range + c.offset : v;
        EXPECT_FLOAT_EQ(ownMesh->mainTextureOffset.y, expected) << c.speed;
        EXPECT_FLOAT_EQ(ownMesh->mainTextureOffset.x, 0.3f);
        EXPECT_FLOAT_EQ(sharedMesh->mainTextureOffset.y, expected) << c.speed;
        engine.world().destroy(own);
        engine.world().destroy(shared);
        // Destruction is only requested above; this frame lets it happen, so the next case starts
        // without the old pair.
        engine.frame();
    }
}

TEST_F(Props, BlockBehaviorDampsOnlyTheVerticalSpeed) {
    Rigidbody* b = body("Block", {0, 20, 0}, {1, -10, 2});
    b->object().addComponent<game::blockBehavior>();
    engine.frame(0.02);
    // The expected speed holds for exactly one physics step, so the count is settled first.
    // Gravity is off, which leaves the component as the cause of the change from -10 to -9.9.
    ASSERT_EQ(engine.lastPhysicsSteps(), 1);
    EXPECT_NEAR(b->velocity().y, -9.9f, 1e-4f);
    EXPECT_NEAR(b->velocity().x, 1.f, 1e-4f);
    EXPECT_NEAR(b->velocity().z, 2.f, 1e-4f);
}

TEST_F(Props, APickupRemovesWhatEntersItAndTheProbeReadsSpeed) {
    auto* pickup = object("Pickup");
    // The crate starts at the centre of this trigger, so the first physics step is enough to
    // report it as entering.
    pickup->addComponent(box({3, 3, 3}, true));
    pickup->addComponent<game::addPoints>();
    Rigidbody* crate = body("Crate", {0, 0, 0}, {3, 4, 0});
    auto* probe = crate->object().addComponent<game::pickupSpeed>();
    // These references turn false once their object is destroyed; a plain pointer to the crate, or
    // to its probe, must not be used after the second frame.
    engine::Ref<engine::SceneObject> crateRef = &crate->object();
    engine::Ref<engine::SceneObject> pickupRef = pickup;
    engine.frame(0.001);  // no physics step yet: the start hook measures
    // The length of (3, 4, 0) is 5.
    EXPECT_NEAR(probe->vel, 5.f, 1e-4f);
    engine.frame(0.02);
    EXPECT_FALSE(crateRef) << "entered the pickup and was removed";
    EXPECT_TRUE(pickupRef);
}

class Marker : public Props {
protected:
    void SetUp() override {
        // Has to come first: component types, content and modules are set up there, and the
        // templates loaded below depend on them.
        Props::SetUp();
        auto* cam = object("Camera");
        cam->setTag("MainCamera");
        cam->transform().setLocalPosition({0, 1, -10});
        cam->addComponent<engine::render::Camera>();
        post = object("MarkerPost");
        post->transform().setLocalPosition({0, 1, 0});
        // The turn makes the later rotation check meaningful, since parts left unrotated would no
        // longer match the post.
        post->transform().setLocalEulerAngles({0, 30, 0});
        // The collider is what the pointer hits. It lies straight ahead of the camera, which
        // stands at the same height ten units away.
        post->addComponent(box({2, 2, 2}));
        r = post->addComponent<game::randomizer>();
        for (const char* t : {"legacy/marker_base", "legacy/marker_detail", "legacy/marker_icon"}) {
            engine::TemplateRef ref;
            std::string error;
            ASSERT_TRUE(engine::content::loadTemplate(t, ref, &error)) << error;
            (t == std::string("legacy/marker_base")     ? r->markerMesh
             : t == std::string("legacy/marker_detail") ? r->markerDetailMesh
                                                         : r->markerIconMesh)
                .push_back(ref);
        }
        // Each list holds a single entry, so a mesh or material draw can only pick index 0 and the
        // tests need not care which one was chosen.
        r->markerMaterial = {{{1, 1, 1, 1}, "legacy/hazard_stripes.png"}};
        r->markerDetailMaterial = {{{1, 1, 1, 1}, ""}};
        r->markerIconMaterial = {{{1, 1, 1, 1}, ""}};
        frames(2);
    }
    /// Press and release the pointer over the post: the middle of the screen.
    void click() {
        // Press and release go into separate frames, so the engine sees the button held in one
        // frame and let go in the next.
        engine.input().queuePointer({640, 360}, true);
        engine.frame();
        engine.input().queuePointer({640, 360}, false);
        engine.frame();
    }
    [[nodiscard]] std::vector<engine::SceneObject*> named(const char* name) {
        std::vector<engine::SceneObject*> out;
        // Searches only the top level of the scene, where the rebuilt parts are placed, and skips
        // objects already marked for destruction so that a part just replaced is not counted
        // beside its successor.
        for (const auto& o : engine.world().roots())
            if (o->name() == name && !o->destroyPending()) out.push_back(o.get());
        return out;
    }
    engine::SceneObject* post = nullptr;
    game::randomizer* r = nullptr;
};

TEST_F(Marker, AClickBuildsThreePartsFromTheDrawsInOrder) {
    // Nineteen scripted values, in the order the rebuild asks for them: seven for the marker, then
    // six each for detail and icon. The order is part of what is tested; a draw added or moved in
    // the component shifts every value after it.
    for (double v : {0., 0., 10., 20., 30., -3., 8.,      // marker: mesh, material, colour, speed, ping-pong
                     0., 0., 40., 50., 60., -180.,         // detail: mesh, material, colour, spin rate
                     0., 0., 70., 80., 90., 1.25})         // icon: mesh, material, colour, scale
        engine.random().queue(v);
    click();
    EXPECT_EQ(engine.random().queued(), 0u) << "every draw taken, no more";
    struct Part {
        const char* name;
        int r, g, b;
        const char* texture;
    };
    for (const Part& p : {Part{"newMarker", 10, 20, 30, "legacy/hazard_stripes.png"}, Part{"newMarkerDetail", 40, 50, 60, ""},
                          Part{"newMarkerIcon", 70, 80, 90, ""}}) {
        const auto found = named(p.name);
        // Must stop the test on failure, because the first element is used right below.
        ASSERT_EQ(found.size(), 1u) << p.name;
        EXPECT_LT(glm::length(found[0]->transform().position() - post->transform().position()), 1e-4f);
        // The absolute value accepts both signs of the quaternion, which describe the same
        // rotation.
        EXPECT_NEAR(std::abs(glm::dot(found[0]->transform().rotation(), post->transform().rotation())), 1.f, 1e-5f);
        const auto* mesh = found[0]->getComponent<MeshRenderer>();
        ASSERT_NE(mesh, nullptr);
        // Colour draws are on a scale of 0 to 255 and are divided into the renderer's 0 to 1;
        // alpha stays at 1.
        EXPECT_EQ(mesh->color, (engine::Color{static_cast<float>(p.r) / 255.f, static_cast<float>(p.g) / 255.f,
                                               static_cast<float>(p.b) / 255.f, 1.f})) << p.name;
        EXPECT_EQ(mesh->texture, p.texture);
    }
    // Speed, ping-pong and spin rate are shared by the whole class, so they are read without going
    // through the new parts.
    EXPECT_EQ(game::textureMover::movementSpeed(), -3.f);
    EXPECT_TRUE(game::textureMover::pingPong());
    EXPECT_EQ(game::spin::spinRate(), -180.f);
    // The drawn scale applies to x and z only; the height stays 1.
    EXPECT_EQ(named("newMarkerIcon")[0]->transform().localScale(), glm::vec3(1.25f, 1.f, 1.25f));
}

TEST_F(Marker, EachClickReplacesTheParts) {
    // Nothing is queued here, so the draws are unscripted and the checks below can only test
    // ranges.
    click();
    const auto first = named("newMarker");
    ASSERT_EQ(first.size(), 1u);
    // Watches the first marker through a reference that can be tested after the object is gone.
    engine::Ref<engine::SceneObject> old = first[0];
    const bool pingPongBefore = game::textureMover::pingPong();
    for (int i = 0; i < 5; ++i) click();
    EXPECT_FALSE(old) << "the first marker is gone";
    for (const char* name : {"newMarker", "newMarkerDetail", "newMarkerIcon"}) EXPECT_EQ(named(name).size(), 1u) << name;
    EXPECT_GE(game::textureMover::movementSpeed(), -3.f);
    EXPECT_LE(game::textureMover::movementSpeed(), 2.f);
    EXPECT_GE(game::spin::spinRate(), -180.f);
    EXPECT_LE(game::spin::spinRate(), 179.f);
    // Ping-pong can be switched on by a click but not off, so there is something to assert only if
    // it was already on after the first one.
    if (pingPongBefore) {
        EXPECT_TRUE(game::textureMover::pingPong()) << "nothing sets it back";
    }
    const float s = named("newMarkerIcon")[0]->transform().localScale().x;
    EXPECT_GE(s, 0.75f);
    EXPECT_LE(s, 1.25f);
}

TEST_F(Marker, AClickBesideThePostDoesNothing) {
    engine.input().queuePointer({20, 20}, true);
    engine.frame();
    engine.input().queuePointer({20, 20}, false);
    engine.frame();
    EXPECT_TRUE(named("newMarker").empty());
}

TEST_F(Marker, AnEmptyListStopsTheRebuildWithAMessage) {
    // Parts are made in the order marker, detail, icon. The marker already made remains, and the
    // icon is not made even though its own list is filled.
    r->markerDetailMesh.clear();
    click();
    EXPECT_EQ(named("newMarker").size(), 1u);
    EXPECT_TRUE(named("newMarkerDetail").empty());
    EXPECT_TRUE(named("newMarkerIcon").empty());
    EXPECT_TRUE(engine::log().contains("randomizer on '/MarkerPost': nothing to draw newMarkerDetail from"));
}

}  // namespace
