// Back faces culled and round meshes drawn coarser far away: each mesh kind, seen from both sides,
// looks as it does with every face drawn at full detail. A mesh wound the wrong way would lose its
// faces towards the camera and differ by thousands of pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/core.h"
#include "engine/render/meshes.h"
#include "engine/render/render.h"

namespace render = engine::render;

namespace {

// Every triangle of every level is counter-clockwise seen from outside: in the engine's
// left-handed space its cross product points against its vertices' outward normals.
TEST(MeshWinding, EveryTriangleOfEveryLevelFacesOutwardsAndHasArea) {
    for (render::Mesh m : {render::Mesh::Box, render::Mesh::Cylinder, render::Mesh::Plane, render::Mesh::Sphere})
        for (int level = 0; level < render::levelCount(m); ++level) {
            const render::MeshData d = render::meshData(m, level);
            ASSERT_EQ(d.indices.size() % 3, 0u);
            EXPECT_EQ(d.twoSided, m == render::Mesh::Plane);
            for (std::size_t t = 0; t < d.indices.size(); t += 3) {
                const auto& a = d.vertices[d.indices[t]];
                const auto& b = d.vertices[d.indices[t + 1]];
                const auto& c = d.vertices[d.indices[t + 2]];
                const glm::vec3 cross = glm::cross(b.position - a.position, c.position - a.position);
                ASSERT_GT(glm::length(cross), 1e-6f) << "mesh " << int(m) << " level " << level << " triangle " << t / 3;
                ASSERT_LT(glm::dot(cross, a.normal + b.normal + c.normal), 0.f)
                    << "mesh " << int(m) << " level " << level << " triangle " << t / 3;
            }
        }
}

TEST(MeshWinding, RoundMeshesGetCoarserOnlyAsTheyShrinkOnScreen) {
    for (render::Mesh m : {render::Mesh::Cylinder, render::Mesh::Sphere}) {
        EXPECT_EQ(render::levelFor(m, 400.f), 0);
        EXPECT_EQ(render::levelFor(m, 1.f), render::levelCount(m) - 1);
        int previous = 0;
        for (float r = 400.f; r > 1.f; r *= 0.8f) {
            const int level = render::levelFor(m, r);
            EXPECT_GE(level, previous) << r;
            previous = level;
        }
        EXPECT_LT(render::meshData(m, render::levelCount(m) - 1).indices.size(), render::meshData(m, 0).indices.size() / 3);
    }
    EXPECT_EQ(render::levelFor(render::Mesh::Box, 1.f), 0);
}

struct View {
    const char* name;
    render::Mesh mesh;
    glm::vec3 euler;    // the mesh's turn
    glm::vec3 scale;    // negative mirrors it
    glm::vec3 eye;      // the camera, looking at the mesh at the origin
    bool expectCoarser;  // small enough on screen for a coarser level
};

void PrintTo(const View& v, std::ostream* os) { *os << v.name; }

const View kViews[] = {
    {"BoxFront", render::Mesh::Box, {0, 30, 0}, {1, 1, 1}, {2, 1.5f, -3}, false},
    {"BoxBack", render::Mesh::Box, {0, 30, 0}, {1, 1, 1}, {-2, -1.5f, 3}, false},
    {"MirroredBoxFront", render::Mesh::Box, {0, 30, 0}, {-1, 1, 1}, {2, 1.5f, -3}, false},
    {"MirroredBoxBack", render::Mesh::Box, {0, 30, 0}, {1, -1, 1}, {-2, -1.5f, 3}, false},
    {"CylinderAbove", render::Mesh::Cylinder, {0, 0, 0}, {1, 1, 1}, {1, 2.5f, -3}, false},
    {"CylinderBelow", render::Mesh::Cylinder, {0, 0, 0}, {1, 1, 1}, {-1, -2.5f, 3}, false},
    {"WheelOutside", render::Mesh::Cylinder, {0, 0, 90}, {1, 0.4f, 1}, {3, 0.5f, -1.5f}, false},
    {"WheelInside", render::Mesh::Cylinder, {0, 0, 90}, {1, 0.4f, 1}, {-3, -0.5f, 1.5f}, false},
    {"FarWheel", render::Mesh::Cylinder, {0, 0, 90}, {1, 0.4f, 1}, {7, 1, -3.5f}, true},
    {"SphereAbove", render::Mesh::Sphere, {0, 0, 0}, {1, 1, 1}, {1, 2, -2.5f}, false},
    {"SphereBelow", render::Mesh::Sphere, {0, 0, 0}, {1, 1, 1}, {-1, -2, 2.5f}, false},
    {"FarSphere", render::Mesh::Sphere, {0, 0, 0}, {2.5f, 2.5f, 2.5f}, {10, 15, -28}, true},
    {"PlaneAbove", render::Mesh::Plane, {0, 20, 0}, {2, 1, 2}, {1, 2, -2}, false},
    {"PlaneBelow", render::Mesh::Plane, {0, 20, 0}, {2, 1, 2}, {-1, -2, 2}, false},
};

class CullingTest : public ::testing::TestWithParam<View> {
protected:
    static constexpr int kWidth = 320, kHeight = 180;

    void SetUp() override {
        std::string error;
        renderer = render::Renderer::create({render::Backend::Offscreen, kWidth, kHeight, "test", TOVREN_CONTENT_DIR}, &error);
        ASSERT_TRUE(renderer) << error;
        engine.addModule(renderer.get());
        const View& v = GetParam();
        auto* cam = engine.world().createObject("Camera");
        cam->transform().setLocalPosition(v.eye);
        cam->transform().lookAt({0, 0, 0});
        cam->addComponent<render::Camera>()->backgroundColor = {0.2f, 0.4f, 0.8f, 1.f};
        auto* sun = engine.world().createObject("Sun");
        sun->transform().lookAt(glm::vec3(0.5f, -1.f, 1.f));
        sun->addComponent<render::Light>();
        auto* o = engine.world().createObject("Mesh");
        o->transform().setLocalEulerAngles(v.euler);
        o->transform().setLocalScale(v.scale);
        auto* r = o->addComponent<render::MeshRenderer>();
        r->mesh = v.mesh;
        r->color = {0.9f, 0.5f, 0.2f, 1.f};
    }

    render::Image8 draw(render::DrawOptions options, std::int64_t* triangles = nullptr) {
        renderer->drawOptions = options;
        engine.frame();
        if (triangles) *triangles = renderer->lastTriangleCount();
        render::Image8 img;
        EXPECT_TRUE(renderer->capture(img));
        return img;
    }

    engine::Engine engine;
    std::unique_ptr<render::Renderer> renderer;
};

int pixelsApart(const render::Image8& a, const render::Image8& b) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < a.pixels.size(); i += 3) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
        n += d > 8 ? 1 : 0;
    }
    return n;
}

TEST_P(CullingTest, LooksAsWithEveryFaceDrawnAtFullDetail) {
    std::int64_t allTriangles = 0, culledTriangles = 0, coarseTriangles = 0;
    const render::Image8 reference = draw({.cullBackFaces = false, .levelOfDetail = false}, &allTriangles);
    const render::Image8 sky = [&] {
        render::Image8 s = reference;
        for (std::size_t i = 0; i < s.pixels.size(); i += 3) {
            s.pixels[i] = 51;
            s.pixels[i + 1] = 102;
            s.pixels[i + 2] = 204;
        }
        return s;
    }();
    const int covered = pixelsApart(reference, sky);
    ASSERT_GT(covered, GetParam().expectCoarser ? 100 : 1000) << "the mesh is hardly on the screen";

    const render::Image8 culled = draw({.cullBackFaces = true, .levelOfDetail = false}, &culledTriangles);
    EXPECT_LE(pixelsApart(reference, culled), 4);
    EXPECT_EQ(culledTriangles, allTriangles);  // culling happens after submission

    const render::Image8 coarse = draw({}, &coarseTriangles);
    EXPECT_LE(pixelsApart(reference, coarse), 12);  // a few pixel centres along the outline
    if (GetParam().expectCoarser)
        EXPECT_LT(coarseTriangles, allTriangles);
    else
        EXPECT_EQ(coarseTriangles, allTriangles);
    if (const char* keep = std::getenv("TOVREN_KEEP_RENDER")) {  // to look at the frames by eye
        std::string error;
        const std::string base = std::string(keep) + "/" + GetParam().name;
        EXPECT_TRUE(render::writePng(base + "_all.png", reference, &error)) << error;
        EXPECT_TRUE(render::writePng(base + "_culled.png", coarse, &error)) << error;
    }
}

// Beyond where the sun's shadows reach, a round mesh is drawn one level coarser than its size on
// the screen asks for, with shadows drawn or not (the picture does not hang on them); within their
// reach, or with levels of detail off, at the level its size asks for.
TEST(FarLevels, BeyondTheShadowsReachRoundMeshesAreDrawnOneLevelCoarser) {
    struct Case {
        render::Mesh mesh;
        float distance;  // of the mesh's nearest point from the eye, metres
        float radius;
        bool beyond;
    };
    const float reach = render::Light::kDefaultShadowDistance;
    const Case cases[] = {
        {render::Mesh::Sphere, reach - 5.f, 6.f, false}, {render::Mesh::Sphere, reach + 5.f, 6.f, true},
        {render::Mesh::Sphere, reach + 60.f, 30.f, true}, {render::Mesh::Cylinder, reach - 2.f, 2.f, false},
        {render::Mesh::Cylinder, reach + 10.f, 8.f, true},
    };
    constexpr int kWidth = 320, kHeight = 180;
    for (const Case& c : cases) {
        std::string error;
        engine::Engine engine;
        auto renderer = render::Renderer::create({render::Backend::Offscreen, kWidth, kHeight, "test", TOVREN_CONTENT_DIR}, &error);
        ASSERT_TRUE(renderer) << error;
        engine.addModule(renderer.get());
        auto* cam = engine.world().createObject("Camera");
        auto* camera = cam->addComponent<render::Camera>();
        engine.world().createObject("Sun")->addComponent<render::Light>()->transform().lookAt(glm::vec3(0.5f, -1.f, 1.f));
        auto* o = engine.world().createObject("Mesh");
        // Placed straight ahead so that its nearest point lies `distance` off: the mesh's bound is
        // its scale's half-diagonal, the level's distance its largest half-axis off the centre.
        const float bound = 0.5f * std::sqrt(3.f) * 2.f * c.radius;
        o->transform().setLocalPosition({0, 0, c.distance + bound});
        o->transform().setLocalScale(glm::vec3(2.f * c.radius));
        auto* r = o->addComponent<render::MeshRenderer>();
        r->mesh = c.mesh;
        const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(0, 0, c.distance + bound)), glm::vec3(2.f * c.radius));
        const float pixelsPerMetre = kHeight * 0.5f / std::tan(glm::radians(camera->fieldOfView) * 0.5f);
        const int asked = render::levelFor(c.mesh, model, glm::vec3(0.f), pixelsPerMetre, camera->nearClip);
        ASSERT_LT(asked, render::levelCount(c.mesh) - 1) << "a level to spare, or the case shows nothing";
        const auto trianglesAt = [&](int level) { return static_cast<std::int64_t>(render::meshData(c.mesh, level).indices.size() / 3); };
        const std::int64_t expected = trianglesAt(c.beyond ? asked + 1 : asked);
        for (bool shadows : {true, false}) {
            renderer->drawOptions = {.shadows = shadows};
            engine.frame();
            EXPECT_EQ(renderer->lastTriangleCount(), expected)
                << "mesh " << int(c.mesh) << " at " << c.distance << " m, shadows " << shadows;
        }
        renderer->drawOptions = {.levelOfDetail = false};
        engine.frame();
        EXPECT_EQ(renderer->lastTriangleCount(), trianglesAt(0)) << "mesh " << int(c.mesh) << " at " << c.distance << " m";
    }
}

INSTANTIATE_TEST_SUITE_P(EachMeshFromBothSides, CullingTest, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<View>& i) { return std::string(i.param.name); });

}  // namespace
