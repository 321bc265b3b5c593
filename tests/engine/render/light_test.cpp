// The sun's shadows and the camera's fog, as a player sees them: a crate on the ground throws a
// shadow that starts at its foot (no gap), lit surfaces do not shadow themselves (no acne), and
// fog hides what is far in its own colour while the sky keeps the camera's.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/render/scene_pass.h"
#include "engine/render/shadow_map.h"

namespace render = engine::render;

namespace {

constexpr int kWidth = 480, kHeight = 320;
constexpr int kMoverMapPixels = 12;

class LightTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer = render::Renderer::create({render::Backend::Offscreen, kWidth, kHeight, "test", TOVREN_CONTENT_DIR}, &error);
        ASSERT_TRUE(renderer) << error;
        engine.addModule(renderer.get());
        cameraObject = engine.world().createObject("Camera");
        camera = cameraObject->addComponent<render::Camera>();
        camera->backgroundColor = {0.2f, 0.4f, 0.8f, 1.f};
        auto* sun = engine.world().createObject("Sun");
        sunObject = sun;
        light = sun->addComponent<render::Light>();
        light->ambient = {0.3f, 0.3f, 0.3f, 1.f};
    }
    void TearDown() override {
        if (renderer) engine.removeModule(renderer.get());
    }

    engine::SceneObject* mesh(const char* name, render::Mesh m, glm::vec3 at, glm::vec3 size, engine::Color c) {
        auto* o = engine.world().createObject(name);
        o->transform().setLocalPosition(at);
        auto* r = o->addComponent<render::MeshRenderer>();
        r->mesh = m;
        r->size = size;
        r->color = c;
        return o;
    }
    void look(glm::vec3 from, glm::vec3 at) {
        cameraObject->transform().setLocalPosition(from);
        cameraObject->transform().lookAt(at);
    }
    /// The sun `elevation` degrees above the horizon, shining towards `towards` (a horizontal direction).
    glm::vec3 sunAt(float elevation, glm::vec2 towards) {
        const glm::vec2 h = glm::normalize(towards) * std::cos(glm::radians(elevation));
        const glm::vec3 dir{h.x, -std::sin(glm::radians(elevation)), h.y};
        sunObject->transform().lookAt(dir);
        return dir;
    }
    render::Image8 draw(bool shadows = true) {
        renderer->drawOptions.shadows = shadows;
        engine.frame();
        render::Image8 img;
        EXPECT_TRUE(renderer->capture(img));
        return img;
    }
    glm::ivec2 pixel(glm::vec3 world) const {
        const glm::vec3 p = camera->worldToScreenPoint(world, {kWidth, kHeight});
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }
    /// Pixels of two pictures of the same size with a colour channel more than 8 apart.
    static int pixelsApart(const render::Image8& a, const render::Image8& b) {
        EXPECT_EQ(a.pixels.size(), b.pixels.size());
        int apart = 0;
        for (std::size_t i = 0; i + 2 < std::min(a.pixels.size(), b.pixels.size()); i += 3) {
            int d = 0;
            for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
            apart += d > 8 ? 1 : 0;
        }
        return apart;
    }
    static int brightness(const render::Image8& img, glm::ivec2 p) {
        if (p.x < 0 || p.y < 0 || p.x >= img.width || p.y >= img.height) {
            ADD_FAILURE() << "pixel " << p.x << ", " << p.y << " is off the picture";
            return 0;
        }
        const auto* c = img.at(p.x, p.y);
        return c[0] + c[1] + c[2];
    }

    engine::Engine engine;
    std::unique_ptr<render::Renderer> renderer;
    engine::SceneObject* cameraObject = nullptr;
    engine::SceneObject* sunObject = nullptr;
    render::Camera* camera = nullptr;
    render::Light* light = nullptr;
};

struct Sun {
    const char* name;
    float elevation;
    glm::vec2 towards;
};
void PrintTo(const Sun& s, std::ostream* os) { *os << s.name; }

class ShadowTest : public LightTest, public ::testing::WithParamInterface<Sun> {};

const Sun kSuns[] = {
    {"HighNoon", 70.f, {0.3f, 1.f}},
    {"Afternoon", 45.f, {1.f, 0.4f}},
    {"LowEvening", 25.f, {-1.f, 0.6f}},
};

// A 0.6 m crate on the ground seen from a chase camera's distance, from the side its shadow falls.
TEST_P(ShadowTest, ACrateThrowsAShadowFromItsFootAndNothingLitShadowsItself) {
    const Sun sun = GetParam();
    const glm::vec3 l = sunAt(sun.elevation, sun.towards);
    const glm::vec3 away = glm::normalize(glm::vec3(l.x, 0, l.z));  // along the ground, away from the sun
    const glm::vec3 side = glm::cross(away, glm::vec3(0, 1, 0));
    mesh("Ground", render::Mesh::Plane, {0, 0, 0}, {60, 1, 60}, {0.5f, 0.7f, 0.4f, 1.f});
    mesh("Crate", render::Mesh::Box, {0, 0.3f, 0}, {0.6f, 0.6f, 0.6f}, {0.8f, 0.6f, 0.3f, 1.f});
    look(away * 4.5f + side * 1.f + glm::vec3(0, 5.f, 0), {0, 0, 0});
    const render::Image8 lit = draw(false), shaded = draw(true);

    const float length = 0.6f * std::sqrt(1.f - l.y * l.y) / -l.y;  // how far the top edge's shadow reaches
    // A point on the ground on the line from the crate's centre away from the sun, this far outside
    // the crate's footprint (the footprint's half width along that line).
    const float half = 0.3f / std::max(std::abs(away.x), std::abs(away.z));
    auto ground = [&](float beyondFace) { return pixel(away * (half + beyondFace)); };
    const int sunlit = brightness(lit, ground(length * 0.5f));
    const int inShadow = brightness(shaded, ground(length * 0.5f));
    EXPECT_LT(inShadow, sunlit - 40) << "the ground behind the crate is in its shadow";
    const int threshold = (sunlit + inShadow) / 2;
    // At the crate's foot on the shadow side: shadow, no gap of light under the crate (peter-panning).
    EXPECT_LT(brightness(shaded, ground(0.05f)), threshold) << "the shadow starts at the crate's foot";
    // Beyond the shadow's end: lit again.
    EXPECT_GT(brightness(shaded, ground(length + 0.25f)), threshold) << "the shadow ends where it should";

    // Acne: sunlit ground and the crate's top look the same with and without shadows.
    int speckled = 0;
    for (float across = 1.5f; across < 3.5f; across += 0.1f)
        for (float along = -1.f; along < 1.f; along += 0.1f) {
            const glm::ivec2 p = pixel(side * across + away * along);
            if (std::abs(brightness(lit, p) - brightness(shaded, p)) > 6) ++speckled;
        }
    EXPECT_EQ(speckled, 0) << "sunlit ground speckled with its own shadow";
    const glm::ivec2 top = pixel({0, 0.6f, 0});
    EXPECT_NEAR(brightness(shaded, top), brightness(lit, top), 6) << "the crate's top shadows itself";
    if (const char* keep = std::getenv("TOVREN_KEEP_RENDER")) {
        std::string error;
        EXPECT_TRUE(render::writePng(std::string(keep) + ".shadow-" + sun.name + ".png", shaded, &error)) << error;
        EXPECT_TRUE(render::writePng(std::string(keep) + ".lit-" + sun.name + ".png", lit, &error)) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Suns, ShadowTest, ::testing::ValuesIn(kSuns), [](const auto& i) { return std::string(i.param.name); });

// With the ground and the road left out of the map, what stands on them still shadows them and a
// raised deck still shadows the ground below it, while open road and ground stay evenly lit.
TEST_F(LightTest, WhatStandsOnTheRoadAndWhatHangsAboveTheGroundStillCastShadows) {
    const glm::vec3 l = sunAt(50.f, {0.6f, 1.f});
    const glm::vec3 away = glm::normalize(glm::vec3(l.x, 0, l.z));
    mesh("Ground", render::Mesh::Box, {0, -0.5f, 0}, {400, 1, 400}, {0.5f, 0.7f, 0.4f, 1.f});
    mesh("Road", render::Mesh::Box, {0, 0.005f, 0}, {4, 0.01f, 40}, {0.4f, 0.4f, 0.42f, 1.f});
    mesh("Crate", render::Mesh::Box, {0, 0.31f, 0}, {0.6f, 0.6f, 0.6f}, {0.8f, 0.6f, 0.3f, 1.f});
    const glm::vec3 deckAt{-6.f, 1.5f, 4.f};
    mesh("Deck", render::Mesh::Box, deckAt, {2.f, 0.05f, 2.f}, {0.6f, 0.6f, 0.6f, 1.f});
    look(glm::vec3(7.f, 8.f, -1.f), {-2.f, 0, 2.f});  // from the side the shadows fall across
    const render::Image8 lit = draw(false), shaded = draw(true);
    // Behind the crate, on the road.
    const glm::ivec2 onRoad = pixel(away * 0.6f + glm::vec3(0, 0.01f, 0));
    EXPECT_LT(brightness(shaded, onRoad), brightness(lit, onRoad) - 40) << "the crate shadows the road";
    // Under the deck's shadow on the ground: the deck's centre moved along the sun's ray to y = 0.
    const glm::vec3 deckShadow = deckAt + l * (deckAt.y / -l.y);
    const glm::ivec2 onGround = pixel(deckShadow);
    EXPECT_LT(brightness(shaded, onGround), brightness(lit, onGround) - 40) << "the deck shadows the ground";
    // Open road and ground, away from both: as lit as without shadows.
    for (glm::vec3 p : {glm::vec3(1.2f, 0.01f, -4.f), glm::vec3(0.8f, 0.01f, 6.f), glm::vec3(4.f, 0.f, 0.f), glm::vec3(-5.f, 0.f, -3.f)}) {
        const glm::ivec2 q = pixel(p);
        EXPECT_NEAR(brightness(shaded, q), brightness(lit, q), 6) << p.x << " " << p.z;
    }
    if (const char* keep = std::getenv("TOVREN_KEEP_RENDER")) {
        std::string error;
        EXPECT_TRUE(render::writePng(std::string(keep) + ".shadow-road.png", shaded, &error)) << error;
    }
}

TEST_F(LightTest, ALightWithoutShadowsLeavesTheGroundLit) {
    sunAt(45.f, {1, 0});
    mesh("Ground", render::Mesh::Plane, {0, 0, 0}, {60, 1, 60}, {0.5f, 0.7f, 0.4f, 1.f});
    mesh("Crate", render::Mesh::Box, {0, 0.3f, 0}, {0.6f, 0.6f, 0.6f}, {0.8f, 0.6f, 0.3f, 1.f});
    look({-4.f, 5.f, -5.f}, {0, 0, 0});
    const glm::ivec2 behind = pixel({0.6f, 0, 0});
    const int shadowed = brightness(draw(), behind);
    light->shadows = false;
    EXPECT_GT(brightness(draw(), behind), shadowed + 40);
}

// Fog by distance from the camera: nothing before fogStart, all fog beyond fogEnd, the sky untouched.
TEST_F(LightTest, FogFadesDistantMeshesIntoItsColourAndLeavesTheSky) {
    light->shadows = false;
    look({0, 1, 0}, {0, 1, 10});
    // Colours that stay below full brightness when lit, so the pictures are not clipped.
    mesh("Near", render::Mesh::Box, {-1.5f, 1, 6}, {1, 1, 1}, {0.6f, 0.6f, 0.1f, 1.f});
    mesh("Middle", render::Mesh::Box, {0, 1, 20.5f}, {2, 2, 1}, {0.6f, 0.6f, 0.1f, 1.f});
    mesh("Far", render::Mesh::Box, {4, 1, 60}, {6, 6, 1}, {0.6f, 0.6f, 0.1f, 1.f});
    const glm::ivec2 nearPx = pixel({-1.5f, 1, 5.5f}), middlePx = pixel({0, 1, 20}), farPx = pixel({4, 1, 59.5f}),
                     skyPx{kWidth / 2, 5};
    const render::Image8 clear = draw(false);
    camera->fogColor = {1.f, 0.f, 0.f, 1.f};
    camera->fogStart = 10.f;
    camera->fogEnd = 30.f;
    const render::Image8 foggy = draw(false);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(foggy.at(nearPx.x, nearPx.y)[c], clear.at(nearPx.x, nearPx.y)[c], 1) << "before fogStart";
        EXPECT_NEAR(foggy.at(farPx.x, farPx.y)[c], c == 0 ? 255 : 0, 1) << "beyond fogEnd: the fog's colour";
        EXPECT_EQ(foggy.at(skyPx.x, skyPx.y)[c], clear.at(skyPx.x, skyPx.y)[c]) << "the sky";
        // Half way through the fog (20 m): half the surface, half the fog.
        const float half = (clear.at(middlePx.x, middlePx.y)[c] + (c == 0 ? 255.f : 0.f)) * 0.5f;
        EXPECT_NEAR(foggy.at(middlePx.x, middlePx.y)[c], half, 3);
    }
    // No fog of its own (fogEnd 0): as without any.
    camera->fogEnd = 0.f;
    const render::Image8 none = draw(false);
    EXPECT_EQ(none.pixels, clear.pixels);
}

// The shadow map is kept while nothing in it moves: a frame after a change too small to see draws
// none and looks as a frame that drew it would; a change a player could see draws it again.
struct MapChange {
    const char* name;
    bool drawsAgain;
    void (*apply)(engine::SceneObject& crate, engine::SceneObject& camera, engine::SceneObject& sun);
};
void PrintTo(const MapChange& c, std::ostream* os) { *os << c.name; }
void move(engine::SceneObject& o, glm::vec3 by) { o.transform().setLocalPosition(o.transform().localPosition() + by); }

class ShadowMapReuseTest : public LightTest, public ::testing::WithParamInterface<MapChange> {};

const MapChange kMapChanges[] = {
    {"Nothing", false, [](auto&, auto&, auto&) {}},
    {"CrateByAMillimetre", false, [](auto& crate, auto&, auto&) { move(crate, {0.001f, 0, 0}); }},
    // Over a texel of the region's snap: the map is looked up as it was drawn, not in the new fit.
    {"CameraByTenCentimetres", false, [](auto&, auto& cam, auto&) { move(cam, {0.1f, 0, 0.02f}); }},
    {"CrateByHalfAMetre", true, [](auto& crate, auto&, auto&) { move(crate, {0.5f, 0, 0}); }},
    {"CrateTurned", true, [](auto& crate, auto&, auto&) { crate.transform().setLocalEulerAngles({0, 20.f, 0}); }},
    {"CameraByAMetre", true, [](auto&, auto& cam, auto&) { move(cam, {1.f, 0, 0}); }},
    // Beyond the region's margin round the view, wherever it lies on its grid.
    {"CameraByFifteenMetres", true, [](auto&, auto& cam, auto&) { move(cam, {15.f, 0, 0}); }},
    {"SunTurnedADegree", true, [](auto&, auto&, auto& sun) { 
         sun.transform().setLocalRotation(engine::eulerDegrees({0, 1.f, 0}) * sun.transform().localRotation());
     }},
};

TEST_P(ShadowMapReuseTest, IsKeptUntilSomethingInItMovesAsFarAsAPlayerCouldSee) {
    const MapChange change = GetParam();
    sunAt(45.f, {1.f, 0.4f});
    mesh("Ground", render::Mesh::Box, {0, -0.5f, 0}, {400, 1, 400}, {0.5f, 0.7f, 0.4f, 1.f});
    engine::SceneObject* crate = mesh("Crate", render::Mesh::Box, {0, 0.3f, 0}, {0.6f, 0.6f, 0.6f}, {0.8f, 0.6f, 0.3f, 1.f});
    look({-3.f, 4.f, -5.f}, {1.f, 0, 0});
    draw();
    const std::int64_t before = renderer->shadowMapsDrawn();
    draw();
    EXPECT_EQ(renderer->shadowMapsDrawn(), before) << "a still frame draws no map";
    change.apply(*crate, *cameraObject, *sunObject);
    const render::Image8 kept = draw();
    EXPECT_EQ(renderer->shadowMapsDrawn() - before, change.drawsAgain ? 1 : 0);
    renderer->drawOptions.reuseShadowMap = false;
    const render::Image8 fresh = draw();
    renderer->drawOptions.reuseShadowMap = true;
    EXPECT_LE(pixelsApart(kept, fresh), 12) << "pixels apart from the frame that drew its map";
}
INSTANTIATE_TEST_SUITE_P(Changes, ShadowMapReuseTest, ::testing::ValuesIn(kMapChanges),
                         [](const auto& i) { return std::string(i.param.name); });

// A truck with crates on its bed drives off past trees, stops, a tree falls and a crate is taken
// off: in each frame the picture is the one a map drawn afresh gives (the truck's and the crates'
// shadows follow it with no lag and leave nothing behind, the trees' stay), while what stands still
// is drawn again only when the region has to move or one of it moves.
struct DrivePhase {
    const char* name;
    int frames;
    float metresAFrame;  // the truck's speed
    /// Done before the phase's second frame (its first follows a frame drawn afresh, after which
    /// the map is always drawn again), or null.
    void (*once)(engine::World& world);
    /// Of the frames that do not follow one drawn afresh: those that draw into the map looked up
    /// (-1: every one), and at most how many draw what stands still again.
    int mapsDrawn;
    int stillMapsDrawnAtMost;
};

TEST_F(LightTest, ADrivingTrucksShadowsAreThoseOfAMapDrawnAfreshInEveryFrame) {
    sunAt(40.f, {1.f, 0.5f});
    mesh("Ground", render::Mesh::Box, {0, -0.5f, 0}, {400, 1, 400}, {0.5f, 0.7f, 0.4f, 1.f});
    for (int i = 0; i < 14; ++i)
        for (float side : {-1.f, 1.f}) {
            const float z = -12.f + static_cast<float>(i) * 6.f;
            mesh("Trunk", render::Mesh::Cylinder, {side * 4.5f, 1.f, z}, {0.3f, 2.f, 0.3f}, {0.45f, 0.3f, 0.2f, 1.f});
            // The one beside the truck where it stops falls over.
            mesh(i == 6 && side > 0.f ? "FallingCrown" : "Crown", render::Mesh::Box, {side * 4.5f, 2.6f, z},
                 {1.4f, 1.2f, 1.4f}, {0.2f, 0.5f, 0.2f, 1.f});
        }
    engine::SceneObject* truck = engine.world().createObject("Truck");
    const auto part = [&](const char* name, glm::vec3 at, glm::vec3 size, engine::Color c) {
        auto* o = engine.world().createObject(name, truck);
        o->transform().setLocalPosition(at);
        auto* r = o->addComponent<render::MeshRenderer>();
        r->size = size;
        r->color = c;
    };
    part("Chassis", {0, 0.7f, 0}, {2.f, 0.5f, 5.f}, {0.2f, 0.2f, 0.22f, 1.f});
    part("Cab", {0, 1.6f, 1.7f}, {2.f, 1.3f, 1.5f}, {0.85f, 0.2f, 0.15f, 1.f});
    for (int i = 0; i < 4; ++i)
        part("Crate", {i % 2 ? 0.4f : -0.4f, 1.25f, -0.6f - static_cast<float>(i / 2) * 0.7f}, {0.6f, 0.6f, 0.6f},
             {0.8f, 0.6f, 0.3f, 1.f});
    const DrivePhase phases[] = {
        {"StandsAtTheStart", 3, 0.f, nullptr, 1, 1},
        // 21 m, twice the region's margin: the region moves on at least once.
        {"DrivesOff", 70, 0.3f, nullptr, -1, 4},
        {"Stops", 5, 0.f, nullptr, 0, 0},
        {"ATreeFalls", 3, 0.f,
         [](engine::World& w) { w.find("FallingCrown")->transform().setLocalEulerAngles({0, 0, 80.f}); }, 1, 1},
        {"ACrateIsTakenOff", 3, 0.f, [](engine::World& w) { w.find("Crate")->setActive(false); }, 1, 1},
        {"DrivesOn", 20, 0.3f, nullptr, -1, 2},
    };
    float z = 0.f;
    bool afterFresh = false;
    for (const DrivePhase& phase : phases) {
        SCOPED_TRACE(phase.name);
        int counted = 0, drew = 0, stillsDrew = 0;
        for (int f = 0; f < phase.frames; ++f) {
            if (f == 1 && phase.once) phase.once(engine.world());
            z += phase.metresAFrame;
            truck->transform().setLocalPosition({0, 0, z});
            look({-2.f, 4.5f, z - 9.f}, {0, 1.f, z + 4.f});
            const std::int64_t maps = renderer->shadowMapsDrawn(), stills = renderer->stillShadowMapsDrawn();
            const render::Image8 kept = draw();
            if (!afterFresh) {
                ++counted;
                drew += static_cast<int>(renderer->shadowMapsDrawn() - maps);
                stillsDrew += static_cast<int>(renderer->stillShadowMapsDrawn() - stills);
            }
            // Every fourth frame, and the last, against the map drawn afresh; the frames between
            // keep the map they drew themselves, so the copy over what moved is what they see.
            afterFresh = f % 4 == 3 || f + 1 == phase.frames;
            if (!afterFresh) continue;
            renderer->drawOptions.reuseShadowMap = false;
            const render::Image8 drawnAfresh = draw();
            renderer->drawOptions.reuseShadowMap = true;
            EXPECT_LE(pixelsApart(kept, drawnAfresh), 12) << "frame " << f << ", the truck at " << z << " m";
        }
        EXPECT_EQ(drew, phase.mapsDrawn < 0 ? counted : phase.mapsDrawn) << "of " << counted << " frames";
        EXPECT_LE(stillsDrew, phase.stillMapsDrawnAtMost);
    }
}

// The moving casters' shadows come from a map of their own, rasterised on the CPU, while they all
// fit in it; a crate fallen far off makes them spread too far, and they are drawn over a copy of the
// map of what stands still again, until it is back; once they stop, they are drawn over such a copy
// once, and no map is drawn while they stand. In every frame, and across each change of way, the
// picture is the one a map drawn afresh gives.
struct MoverSpreadPhase {
    const char* name;
    int frames;
    float metresAFrame;  // the truck's speed
    float strayOffset;   // metres beside the truck of the crate that falls off
    bool ownMap;         // whether the moving casters' own map holds them
    int mapsDrawn;       // maps drawn in the phase's frames after its first, or -1: not counted
};

TEST_F(LightTest, MovingCastersShadowsAreRightWhetherTheyFitAMapOfTheirOwnOrNot) {
    sunAt(45.f, {1.f, 0.3f});
    mesh("Ground", render::Mesh::Box, {0, -0.5f, 0}, {400, 1, 400}, {0.5f, 0.7f, 0.4f, 1.f});
    for (int i = 0; i < 6; ++i)  // still casters whose shadows the moving ones' meet
        mesh("Post", render::Mesh::Box, {-2.8f, 1.f, -4.f + static_cast<float>(i) * 4.f}, {0.4f, 2.f, 0.4f},
             {0.45f, 0.3f, 0.2f, 1.f});
    engine::SceneObject* truck = engine.world().createObject("Truck");
    const auto part = [&](const char* name, glm::vec3 at, glm::vec3 size, render::Mesh m) {
        auto* o = engine.world().createObject(name, truck);
        o->transform().setLocalPosition(at);
        auto* r = o->addComponent<render::MeshRenderer>();
        r->mesh = m;
        r->size = size;
        r->color = {0.8f, 0.5f, 0.3f, 1.f};
        return o;
    };
    part("Chassis", {0, 0.7f, 0}, {2.f, 0.5f, 5.f}, render::Mesh::Box);
    part("Cab", {0, 1.6f, 1.7f}, {2.f, 1.3f, 1.5f}, render::Mesh::Box);
    part("Wheel", {1.1f, 0.4f, 1.6f}, {0.8f, 0.3f, 0.8f}, render::Mesh::Cylinder);
    part("Crate", {0.4f, 1.25f, -1.f}, {0.6f, 0.6f, 0.6f}, render::Mesh::Box);
    engine::SceneObject* stray = part("Stray", {-0.4f, 1.25f, -1.f}, {0.6f, 0.6f, 0.6f}, render::Mesh::Box);
    // Twenty-five metres apart is over three hundred texels of the map: more than their own map holds.
    const MoverSpreadPhase phases[] = {
        {"TogetherOnTheBed", 8, 0.3f, 0.f, true, -1},
        {"OneFallenFarOff", 8, 0.3f, 25.f, false, -1},
        {"BackOnTheBed", 8, 0.3f, 0.f, true, -1},
        // Compared with a fresh map at its last frame only: each frame drawn afresh starts over.
        {"Stops", render::kMoversIdleFrames + 4, 0.f, 0.f, false, 1},
        {"DrivesOn", 8, 0.3f, 0.f, true, -1},
    };
    float z = 0.f;
    bool afterFresh = true;
    for (const MoverSpreadPhase& phase : phases) {
        SCOPED_TRACE(phase.name);
        stray->transform().setLocalPosition({-0.4f - phase.strayOffset, 1.25f, -1.f});
        int counted = 0, rasterised = 0, drew = 0;
        for (int f = 0; f < phase.frames; ++f) {
            z += phase.metresAFrame;
            truck->transform().setLocalPosition({0, 0, z});
            look({-2.f, 4.5f, z - 9.f}, {0, 1.f, z + 4.f});
            const std::int64_t before = renderer->moverShadowsRasterised(), maps = renderer->shadowMapsDrawn();
            const render::Image8 kept = draw();
            // The first frame of a phase may still hold the phase before's way in its map.
            if (f > 0) {
                ++counted;
                rasterised += static_cast<int>(renderer->moverShadowsRasterised() - before);
                drew += static_cast<int>(renderer->shadowMapsDrawn() - maps);
            }
            afterFresh = (phase.metresAFrame > 0.f && f % 3 == 2) || f + 1 == phase.frames;
            if (!afterFresh) continue;
            renderer->drawOptions.reuseShadowMap = false;
            const render::Image8 drawnAfresh = draw();
            renderer->drawOptions.reuseShadowMap = true;
            EXPECT_LE(pixelsApart(kept, drawnAfresh), kMoverMapPixels) << "frame " << f << ", the truck at " << z << " m";
        }
        EXPECT_EQ(rasterised, phase.ownMap ? counted : 0) << "of " << counted << " frames";
        if (phase.mapsDrawn >= 0) {
            EXPECT_EQ(drew, phase.mapsDrawn) << "of " << counted << " frames";
        }
    }
}

// A mesh wholly beyond where shadows have faded out is drawn with the shader without the lookup;
// one that reaches nearer keeps it, however far off its centre lies.
TEST_F(LightTest, OnlyMeshesWhollyBeyondTheShadowDistanceGoWithoutTheLookup) {
    struct Case {
        const char* name;
        glm::vec3 at, size;
        bool reaches;
    };
    const Case cases[] = {
        {"ACrateNearBy", {0, 0.3f, 10}, glm::vec3(0.6f), true},
        {"ACrateWithItsNearSideWithin", {0, 0.3f, 35.2f}, glm::vec3(0.6f), true},
        {"ACrateBeyond", {0, 0.3f, 36}, glm::vec3(0.6f), false},
        {"AHillWhoseFootIsNear", {0, 0, 60}, {60, 20, 60}, true},
        {"AFarHill", {0, 0, 120}, {60, 20, 60}, false},
        {"ACrateBehindTheCamera", {0, 0.3f, -20}, glm::vec3(0.6f), true},
    };
    light->shadowDistance = 35.f;
    look({0, 2, 0}, {0, 2, 10});
    render::SceneConstants c = render::SceneConstants::of(*camera, {kWidth, kHeight});
    ASSERT_TRUE(c.shadows);
    for (const Case& k : cases) {
        const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.f), k.at), k.size);
        EXPECT_EQ(c.shadowsReach(model), k.reaches) << k.name;
    }
    c.dropShadows();
    EXPECT_FALSE(c.shadowsReach(glm::translate(glm::mat4(1.f), {0, 0.3f, 10}))) << "no shadows this frame";
}

// What the map leaves out: the ground under the whole region, and level meshes hardly higher than it.
TEST(ShadowGroundTest, TheGroundAndWhatLiesFlatOnItAreLeftOutAndWhatStandsOrHangsAboveIsNot) {
    const glm::vec3 eye{0, 6.8f, -3}, sun = glm::normalize(glm::vec3(0.4f, -1.f, 0.7f));
    const render::ShadowView v = render::fitShadowView(eye, {0, -0.9f, 0.44f}, 60.f, 16.f / 9.f, 0.3f, 1000.f, sun, 35.f);
    auto box = [](glm::vec3 at, glm::vec3 size, float yaw = 0.f, float pitch = 0.f) {
        glm::mat4 m = glm::translate(glm::mat4(1.f), at);
        m = glm::rotate(m, glm::radians(yaw), glm::vec3(0, 1, 0));
        m = glm::rotate(m, glm::radians(pitch), glm::vec3(1, 0, 0));
        return glm::scale(m, size);
    };
    const glm::mat4 ground = box({0, -0.5f, 0}, {800, 1, 800});
    const glm::mat4 road = box({3, 0.005f, 10}, {8, 0.01f, 60}, 30.f);
    const glm::mat4 kerb = box({7, 0.1f, 10}, {0.6f, 0.2f, 60}, 30.f);
    const glm::mat4 deck = box({0, 1.6f, 12}, {4.6f, 0.4f, 10});  // a raised strip the road drops off
    const glm::mat4 ramp = box({0, 0.3f, 4}, {8, 0.1f, 8}, 0.f, -6.f);

    render::ShadowGround g;
    g.reset(eye);
    // No ground yet: everything casts.
    EXPECT_FALSE(g.liesFlat(render::Mesh::Box, road));
    // A ground that does not reach across the whole region is not taken: its edge can be seen.
    g.consider(v, render::Mesh::Box, box({0, -0.5f, 0}, {40, 1, 40}));
    EXPECT_FALSE(g.found());
    // Nor one the camera is under.
    g.consider(v, render::Mesh::Box, box({0, 9.f, 0}, {800, 1, 800}));
    EXPECT_FALSE(g.found());
    // Nor a round mesh or a tilted box, however large.
    g.consider(v, render::Mesh::Cylinder, box({0, -0.5f, 0}, {800, 1, 800}));
    g.consider(v, render::Mesh::Box, box({0, -0.5f, 0}, {800, 1, 800}, 0.f, 3.f));
    EXPECT_FALSE(g.found());
    g.consider(v, render::Mesh::Box, ground);
    ASSERT_TRUE(g.found());
    EXPECT_NEAR(g.top(), 0.f, 1e-5f);
    // The road and the ground lie flat; a plane on the ground too.
    EXPECT_TRUE(g.liesFlat(render::Mesh::Box, ground));
    EXPECT_TRUE(g.liesFlat(render::Mesh::Box, road));
    EXPECT_TRUE(g.liesFlat(render::Mesh::Plane, box({0, 0.02f, 0}, {10, 1, 10})));
    // A kerb stands 20 cm up, a deck hangs above, a ramp climbs, a crate is not level: they all cast.
    EXPECT_FALSE(g.liesFlat(render::Mesh::Box, kerb));
    EXPECT_FALSE(g.liesFlat(render::Mesh::Box, deck));
    EXPECT_FALSE(g.liesFlat(render::Mesh::Box, box({0, 1.5f, 12}, {4.6f, 0.01f, 10})));
    EXPECT_FALSE(g.liesFlat(render::Mesh::Box, ramp));
    EXPECT_FALSE(g.liesFlat(render::Mesh::Box, box({0, 0.3f, 0}, {0.6f, 0.6f, 0.6f}, 0.f, 20.f)));
    EXPECT_FALSE(g.liesFlat(render::Mesh::Sphere, box({0, 0.02f, 0}, {0.04f, 0.04f, 0.04f})));
    // A level box whose top is just within reach of the ground's still lies flat; just above, not.
    EXPECT_TRUE(g.liesFlat(render::Mesh::Box, box({0, 0.02f, 0}, {2, 0.04f, 2})));
    EXPECT_FALSE(g.liesFlat(render::Mesh::Box, box({0, 0.04f, 0}, {2, 0.04f, 2})));
    // Of two grounds, the higher counts; a new frame forgets both.
    g.consider(v, render::Mesh::Box, box({0, 0.5f, 0}, {800, 1, 800}));
    EXPECT_NEAR(g.top(), 1.f, 1e-5f);
    EXPECT_TRUE(g.liesFlat(render::Mesh::Box, kerb)) << "buried under the higher ground";
    EXPECT_FALSE(g.liesFlat(render::Mesh::Box, deck));
    g.reset(eye);
    EXPECT_FALSE(g.found());
}

// The map's fit, as arithmetic.
struct Pose {
    const char* name;
    glm::vec3 eye, forward;
};
void PrintTo(const Pose& p, std::ostream* os) { *os << p.name; }

class ShadowFitTest : public ::testing::TestWithParam<Pose> {};

const Pose kPoses[] = {
    {"ChaseCamera", {0, 6.8f, -3}, {0, -0.9f, 0.44f}},
    {"LevelView", {10, 2, 5}, {1, 0, 0.2f}},
    {"SteepDown", {-3, 20, 40}, {0.1f, -1, 0}},
};

TEST_P(ShadowFitTest, TheViewUpToTheShadowDistanceLiesInTheMapWhoseTexelsStayPut) {
    const Pose pose = GetParam();
    const glm::vec3 sun = glm::normalize(glm::vec3(0.4f, -1.f, 0.7f));
    const float aspect = 16.f / 9.f, fov = 60.f, nearClip = 0.3f, distance = 35.f;
    const render::ShadowView v = render::fitShadowView(pose.eye, pose.forward, fov, aspect, nearClip, 1000.f, sun, distance);
    // Points of the view: the corners of its near and far ends and its centre line.
    const glm::vec3 f = glm::normalize(pose.forward);
    const glm::vec3 side = glm::normalize(glm::cross(std::abs(f.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f));
    const glm::vec3 up = glm::cross(f, side);
    const float spread = std::tan(glm::radians(fov * 0.5f));
    for (float d : {nearClip, distance * 0.5f, distance})
        for (float sx : {-1.f, 0.f, 1.f})
            for (float sy : {-1.f, 0.f, 1.f}) {
                const glm::vec3 p = pose.eye + f * d + side * (sx * d * spread * aspect) + up * (sy * d * spread);
                const glm::vec4 m = v.worldToMap * glm::vec4(p, 1.f);
                for (int a = 0; a < 3; ++a) {
                    EXPECT_GE(m[a], 0.f) << d << " " << sx << " " << sy;
                    EXPECT_LE(m[a], 1.f) << d << " " << sx << " " << sy;
                }
            }
    // A caster 30 m towards the sun from the view still lands in the map; one far off to the side does not.
    const glm::vec3 centre = pose.eye + f * (distance * 0.5f);
    const glm::mat4 crate = glm::translate(glm::mat4(1.f), centre - sun * 30.f);
    EXPECT_GE(render::shadowCasterLevel(v, render::Mesh::Box, crate), 0);
    EXPECT_EQ(render::shadowCasterLevel(v, render::Mesh::Box, glm::translate(glm::mat4(1.f), centre + side * 200.f)), -1);

    // Turning the camera keeps the texel size; moving it moves the map by whole texels only, so the
    // edges of shadows do not crawl as the truck drives.
    const render::ShadowView turned =
        render::fitShadowView(pose.eye, glm::vec3(-f.z, f.y, f.x), fov, aspect, nearClip, 1000.f, sun, distance);
    EXPECT_FLOAT_EQ(turned.texelSize, v.texelSize);
    const glm::vec4 fixedPoint(3.f, 0.f, 7.f, 1.f);
    const glm::vec2 before(v.worldToMap * fixedPoint);
    for (float step : {0.013f, 0.27f, 1.9f}) {
        const render::ShadowView moved = render::fitShadowView(pose.eye + glm::vec3(step, 0.f, step * 0.7f), pose.forward, fov,
                                                               aspect, nearClip, 1000.f, sun, distance);
        const glm::vec2 texels = (glm::vec2(moved.worldToMap * fixedPoint) - before) * float(render::kShadowMapSize);
        EXPECT_NEAR(texels.x, std::round(texels.x), 0.02f) << step;
        EXPECT_NEAR(texels.y, std::round(texels.y), 0.02f) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Poses, ShadowFitTest, ::testing::ValuesIn(kPoses), [](const auto& i) { return std::string(i.param.name); });

}  // namespace
