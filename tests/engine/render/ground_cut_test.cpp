// Meshes sunk into the ground are cut at its top: the picture is the one drawn with every mesh
// whole, from above, from below, from beside the ground and looking over its edge, and the cut
// leaves the rasteriser less to do where it applies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/core.h"
#include "engine/render/gl_api.h"
#include "engine/render/ground_cut.h"
#include "engine/render/meshes.h"
#include "engine/render/render.h"

namespace render = engine::render;

namespace ground_cut_test {
namespace {

glm::mat4 place(glm::vec3 at, glm::vec3 size, float turnY = 0.f, float tiltX = 0.f) {
    glm::mat4 m = glm::translate(glm::mat4(1.f), at);
    m = glm::rotate(m, glm::radians(turnY), {0, 1, 0});
    m = glm::rotate(m, glm::radians(tiltX), {1, 0, 0});
    return glm::scale(m, size);
}

struct Ground {
    render::Mesh mesh;
    glm::mat4 model;
};

struct CutCase {
    const char* name;
    glm::vec3 eye;
    std::vector<Ground> grounds;
    glm::mat4 mesh;
    float cut;  // kNoGroundCut for none
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

const glm::mat4 kGround = place({0, -0.5f, 0}, {100, 1, 100});  // its top at 0, from -50 to 50
const glm::mat4 kHill = place({10, -3, 10}, {20, 8, 14});        // from -7 to 1 high
const float kCut = -render::kGroundCutMargin;

const CutCase kCutCases[] = {
    {"SunkHill", {0, 5, 0}, {{render::Mesh::Box, kGround}}, kHill, kCut},
    {"PlaneGround", {0, 5, 0}, {{render::Mesh::Plane, place({0, 0, 0}, {100, 1, 100})}}, kHill, kCut},
    {"FlippedBoxGround", {0, 5, 0}, {{render::Mesh::Box, place({0, -0.5f, 0}, {100, -1, 100})}}, kHill, kCut},
    {"StandingOnTheGround", {0, 5, 0}, {{render::Mesh::Box, kGround}}, place({10, 1, 10}, {2, 2, 2}), render::kNoGroundCut},
    {"ReachingPastTheEdge", {0, 5, 0}, {{render::Mesh::Box, kGround}}, place({45, -3, 0}, {20, 8, 14}), render::kNoGroundCut},
    {"EyeUnderTheTop", {0, -2, 0}, {{render::Mesh::Box, kGround}}, kHill, render::kNoGroundCut},
    {"EyeBesideTheGround", {60, 5, 0}, {{render::Mesh::Box, kGround}}, kHill, render::kNoGroundCut},
    {"EyeNearerTheTopThanTheNearPlane", {0, 0.2f, 0}, {{render::Mesh::Box, kGround}}, kHill, render::kNoGroundCut},
    // Turned 45 degrees, the ground's corners reach 70 m out along the axes but its sides only 35 m
    // along the diagonals.
    {"TurnedGroundHoldsIt", {0, 5, 0}, {{render::Mesh::Box, place({0, -0.5f, 0}, {100, 1, 100}, 45.f)}},
     place({55, -3, 0}, {6, 8, 6}), kCut},
    {"TurnedGroundLeavesIt", {0, 5, 0}, {{render::Mesh::Box, place({0, -0.5f, 0}, {100, 1, 100}, 45.f)}},
     place({36, -3, 36}, {6, 8, 6}), render::kNoGroundCut},
    // Tilted by half a degree its top falls to 50 * sin(0.5 degrees) below its centre.
    {"TiltedGroundCutsAtItsLowest", {0, 5, 0}, {{render::Mesh::Box, place({0, -0.5f, 0}, {100, 1, 100}, 0.f, 0.5f)}}, kHill,
     -0.5f * (1.f - std::cos(glm::radians(0.5f))) - 50.f * std::sin(glm::radians(0.5f)) - render::kGroundCutMargin},
    {"SteepBoxIsNoGround", {0, 5, 0}, {{render::Mesh::Box, place({0, -0.5f, 0}, {100, 1, 100}, 0.f, 5.f)}}, kHill,
     render::kNoGroundCut},
    {"SphereIsNoGround", {0, 5, 0}, {{render::Mesh::Sphere, kGround}}, kHill, render::kNoGroundCut},
    // Of two grounds round the eye the wider counts, though it lies lower.
    {"TheWiderGroundCounts", {0, 5, 0},
     {{render::Mesh::Box, place({0, -0.5f, 0}, {30, 1, 30})}, {render::Mesh::Box, place({0, -2.5f, 0}, {100, 1, 100})}},
     kHill, -2.f - render::kGroundCutMargin},
};

class GroundCutCaseTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(GroundCutCaseTest, CutsOnlyWhatTheGroundHidesFromTheEye) {
    const CutCase& c = GetParam();
    render::GroundCut cut;
    cut.reset(c.eye, 0.35f);
    for (const Ground& g : c.grounds) cut.consider(g.mesh, g.model);
    if (c.cut == render::kNoGroundCut)
        EXPECT_EQ(cut.cutFor(c.mesh), render::kNoGroundCut);
    else
        EXPECT_NEAR(cut.cutFor(c.mesh), c.cut, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroundCutCaseTest, ::testing::ValuesIn(kCutCases),
                         [](const ::testing::TestParamInfo<CutCase>& i) { return std::string(i.param.name); });

TEST(GroundCutBands, TheBandsLeftOutLieWhollyAtOrBelowTheHeight) {
    for (int level = 0; level < render::levelCount(render::Mesh::Sphere); ++level) {
        const render::MeshData d = render::meshData(render::Mesh::Sphere, level);
        ASSERT_FALSE(d.bandStart.empty());
        ASSERT_EQ(d.bandStart.size(), d.bandTop.size());
        ASSERT_LE(d.bandStart.size(), static_cast<std::size_t>(render::kMaxBands));
        for (float y : {-0.6f, -0.3f, 0.f, 0.25f, 0.49f, 0.6f}) {
            const int first = render::firstBandAbove(d, y);
            ASSERT_LT(first, static_cast<int>(d.bandStart.size()));
            // Every triangle left out lies at or below y; the first one kept reaches above it,
            // unless only the top band is left.
            for (std::size_t i = 0; i < d.bandStart[static_cast<std::size_t>(first)]; ++i)
                ASSERT_LE(d.vertices[d.indices[i]].position.y, y) << "level " << level << " height " << y << " index " << i;
            if (first + 1 < static_cast<int>(d.bandStart.size())) {
                float top = -1.f;
                for (std::size_t i = d.bandStart[static_cast<std::size_t>(first)]; i < d.bandStart[static_cast<std::size_t>(first) + 1]; ++i)
                    top = std::max(top, d.vertices[d.indices[i]].position.y);
                EXPECT_GT(top, y) << "level " << level << " height " << y;
            }
        }
    }
    EXPECT_TRUE(render::meshData(render::Mesh::Box, 0).bandStart.empty());
    EXPECT_EQ(render::firstBandAbove(render::meshData(render::Mesh::Box, 0), 0.f), 0);
}

constexpr int kCutWidth = 480, kCutHeight = 320;

class GroundCutRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer = render::Renderer::create({render::Backend::Offscreen, kCutWidth, kCutHeight, "test", TOVREN_CONTENT_DIR}, &error);
        ASSERT_TRUE(renderer) << error;
        engine.addModule(renderer.get());
        cameraObject = engine.world().createObject("Camera");
        auto* cam = cameraObject->addComponent<render::Camera>();
        cam->backgroundColor = {0.2f, 0.4f, 0.8f, 1.f};
        cam->farClip = 500.f;
        auto* sun = engine.world().createObject("Sun");
        sun->transform().lookAt(glm::vec3(0.5f, -1.f, 0.7f));
        sun->addComponent<render::Light>()->shadows = false;  // the samples counted are the frame's own
        // Hills sunk three quarters deep, one right at the ground's edge, a sunk rock and a boulder
        // turned on its side, whose bands do not run level.
        for (int i = 0; i < 6; ++i)
            mesh(render::Mesh::Sphere, {-60.f + 24.f * static_cast<float>(i), -5.f, 40.f}, {30, 20, 22}, {0.5f, 0.6f, 0.3f, 1});
        mesh(render::Mesh::Sphere, {0, -5.f, 98.f}, {30, 20, 22}, {0.7f, 0.4f, 0.3f, 1});
        // Sunk wholly, but half of it beyond the ground's edge, where it can be seen from above.
        mesh(render::Mesh::Box, {0, -4.2f, 100.f}, {6, 8, 6}, {0.9f, 0.1f, 0.1f, 1});
        mesh(render::Mesh::Box, {12, -0.5f, -40}, {4, 3, 4}, {0.6f, 0.6f, 0.6f, 1});
        mesh(render::Mesh::Sphere, {-12, -0.5f, 20}, {5, 3, 4}, {0.45f, 0.4f, 0.4f, 1})->transform().setLocalEulerAngles({0, 0, 70});
        // The ground last: what it hides of the meshes before it is drawn first, as in a frame
        // without shadows, where it is not put after them.
        mesh(render::Mesh::Box, {0, -0.5f, 0}, {200, 1, 200}, {0.3f, 0.5f, 0.2f, 1});
    }
    void TearDown() override {
        if (renderer) engine.removeModule(renderer.get());
    }
    engine::SceneObject* mesh(render::Mesh m, glm::vec3 at, glm::vec3 size, engine::Color c) {
        auto* o = engine.world().createObject("Mesh");
        o->transform().setLocalPosition(at);
        auto* r = o->addComponent<render::MeshRenderer>();
        r->mesh = m;
        r->size = size;
        r->color = c;
        return o;
    }
    struct Frame {
        render::Image8 picture;
        std::int64_t triangles = 0, samples = 0;
        int cuts = 0;
    };
    Frame draw(bool cut) {
        renderer->drawOptions.cutBelowGround = cut;
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        engine.frame();
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 samples = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &query);
        Frame f;
        EXPECT_TRUE(renderer->capture(f.picture));
        f.triangles = renderer->lastTriangleCount();
        f.samples = static_cast<std::int64_t>(samples);
        f.cuts = renderer->lastGroundCuts();
        return f;
    }
    static int pixelsApart(const render::Image8& a, const render::Image8& b) {
        int apart = 0;
        for (std::size_t i = 0; i + 2 < std::min(a.pixels.size(), b.pixels.size()); i += 3) {
            int d = 0;
            for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
            apart += d > 8 ? 1 : 0;
        }
        return apart;
    }

    engine::Engine engine;
    std::unique_ptr<render::Renderer> renderer;
    engine::SceneObject* cameraObject = nullptr;
};

struct Viewpoint {
    const char* name;
    glm::vec3 eye, at;
    bool cuts;     // whether the ground hides anything from there
    bool onScreen;  // and whether the hills it cuts are in the picture
};

TEST_F(GroundCutRenderTest, LooksAsWithEveryMeshDrawnWholeAndCutsOnlyWhereTheGroundHides) {
    const Viewpoint views[] = {
        {"Above", {0, 6, -20}, {0, 0, 40}, true, true},
        {"HighAbove", {0, 60, -60}, {0, 0, 40}, true, true},
        {"AboveTheRock", {12, 6, -46}, {12, 0, -41}, true, true},  // the hills out of sight: cut by the clip plane alone
        {"OverTheEdge", {0, 10, 99.5f}, {0, -6, 102}, true, false},
        {"UnderTheGround", {0, -12, 0}, {0, -6, 40}, false, false},
        {"BesideTheGround", {0, 10, 130}, {0, -3, 90}, false, false},
    };
    for (const Viewpoint& v : views) {
        SCOPED_TRACE(v.name);
        cameraObject->transform().setLocalPosition(v.eye);
        cameraObject->transform().lookAt(v.at);
        const Frame whole = draw(false), cut = draw(true);
        EXPECT_EQ(whole.cuts, 0);
        EXPECT_LE(pixelsApart(whole.picture, cut.picture), 8);
        if (v.cuts) {
            EXPECT_GE(cut.cuts, 8) << "the sunk hills, rock and boulder";
            EXPECT_LT(cut.cuts, 10) << "the ground and what reaches over its edge are drawn whole";
            // The hills' bands under the ground are left out, and what the clip plane cuts off is
            // not shaded: fewer triangles, fewer samples.
            EXPECT_LT(cut.triangles, whole.triangles);
            if (v.onScreen) {
                EXPECT_LT(cut.samples, whole.samples);
            }
        } else {
            EXPECT_EQ(cut.cuts, 0);
            EXPECT_EQ(cut.triangles, whole.triangles);
        }
    }
}

}  // namespace
}  // namespace ground_cut_test
