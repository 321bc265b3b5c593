// Rendering and UI components from a scene file, and pointer presses picking colliders through the
// main camera.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/core.h"
#include "engine/os/platform.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace render = engine::render;
namespace ui = engine::ui;

namespace engine::ui {
// GoogleTest finds this by argument-dependent lookup, so it must sit in Rect's own namespace; a
// failed comparison then prints the four numbers rather than raw bytes.
void PrintTo(const Rect& r, std::ostream* os) { *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}"; }
}  // namespace engine::ui

namespace {

void registerTypes(engine::ComponentRegistry& r) {
    ui::registerComponents(r);
    render::registerComponents(r);
    engine::physics::registerComponents(r);
}

void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// The tests lean on keys left out here: the Light names no "shadows", yet they are expected on,
// and Go's rect gives only a size, yet must end up centred in its parent.
const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 2, -6], "rotation": [10, 0, 0]},
   "components": [{"type": "Camera", "fieldOfView": 50, "backgroundColor": [0.9, 0.9, 1.0],
                   "fogColor": [0.8, 0.7, 0.6], "fogStart": 150, "fogEnd": 400}]},
  {"name": "Sun", "transform": {"rotation": [50, 30, 0]},
   "components": [{"type": "Light", "intensity": 0.9, "ambient": [0.5, 0.5, 0.55], "shadowDistance": 45}]},
  {"name": "Road", "transform": {"scale": [4, 1, 30]},
   "components": [{"type": "MeshRenderer", "mesh": "Plane", "color": [0.3, 0.3, 0.32],
                   "mainTextureScale": [1, 8], "mainTextureOffset": [0, 0.5]}]},
  {"name": "Barrel", "transform": {"position": [0, 0.5, 0]},
   "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "color": [0.1, 0.3, 0.9], "size": [1, 1, 1]}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}],
   "children": [
    {"name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 120]},
     "components": [{"type": "Image", "color": [0, 0, 0, 0.5]}, {"type": "CanvasGroup", "alpha": 0.8}],
     "children": [
      {"name": "Go", "rect": {"sizeDelta": [240, 90]},
       "components": [{"type": "Image", "color": [0.2, 0.8, 0.2], "cornerRadius": 12},
                      {"type": "Button", "interactable": true}],
       "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                     "components": [{"type": "Text", "text": "Drive", "fontSize": 48,
                                     "color": [1, 1, 1], "alignment": "MiddleCenter"}]}]}]}]}
]})";

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The component types are registered before any scene that names them by "type" is loaded.
        registerTypes(engine::registry(engine));
        write(dir.path() / "build.json", R"(["Menu"])");
        write(dir.path() / "scenes" / "Menu.json", kScene);
        std::string error;
        ASSERT_TRUE(engine::content::install(engine, dir.path(), &error)) << error;
        engine.addModule(&physics);
        engine.addModule(&uiSystem);
    }
    testsupport::TempDir dir;
    engine::Engine engine;
    engine::physics::PhysicsWorld physics;
    ui::UiSystem uiSystem;
};

TEST_F(SceneFileTest, UiAndMeshFieldsLoadFromTheSceneAndDraw) {
    std::string error;
    ASSERT_TRUE(engine.scenes().loadNow("Menu", &error)) << error;
    auto* label = engine.world().findPath("/Canvas/Panel/Go/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getComponent<ui::Text>()->alignment, ui::TextAlignment::MiddleCenter);
    const auto* barrel = engine.world().find("Barrel")->getComponent<render::MeshRenderer>();
    EXPECT_EQ(barrel->mesh, render::Mesh::Cylinder);
    EXPECT_EQ(engine.world().find("Road")->getComponent<render::MeshRenderer>()->mainTextureOffset, glm::vec2(0, 0.5f));
    EXPECT_FLOAT_EQ(render::Camera::main()->fieldOfView, 50.f);
    EXPECT_FLOAT_EQ(render::Camera::main()->fogColor.g, 0.7f);
    EXPECT_FLOAT_EQ(render::Camera::main()->fogStart, 150.f);
    EXPECT_FLOAT_EQ(render::Camera::main()->fogEnd, 400.f);
    EXPECT_FLOAT_EQ(render::Light::main()->shadowDistance, 45.f);
    EXPECT_TRUE(render::Light::main()->shadows);
    // The panel hugs the bottom edge, 120 units high; the button sits in its middle.
    const ui::Rect go = engine.world().findPath("/Canvas/Panel/Go")->getComponent<ui::RectTransform>()->screenRect();
    // At 1280x720, the reference resolution, one canvas unit is one pixel. The panel takes y
    // 600..720, so its centre is (640, 660); half of 240x90 taken off gives 640 - 120 = 520 and
    // 660 - 45 = 615, with y growing downwards.
    EXPECT_EQ(go, (ui::Rect{520, 615, 240, 90}));

    auto renderer = render::Renderer::create({render::Backend::Offscreen, 1280, 720, "test", dir.path()}, &error);
    ASSERT_TRUE(renderer) << error;
    engine.addModule(renderer.get());
    engine.frame();
    render::Image8 img;
    ASSERT_TRUE(renderer->capture(img));
    const auto* btn = img.at(540, 625);  // inside the green button, away from the label and corners
    // Opaque, the button would give green 204 and red 51; the limits leave room for the panel
    // group's alpha of 0.8 to let some background through.
    EXPECT_GT(btn[1], 120);
    EXPECT_LT(btn[0], 90);
    // The centre is inside the barrel, so the point is moved 0.45 towards the camera, close to the
    // surface that it sees.
    const glm::vec3 p = render::Camera::main()->worldToScreenPoint({0, 0.5f, -0.45f}, {1280, 720});
    const auto* b = img.at(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_GT(b[2], b[0] + 60);  // the blue barrel
    if (const char* keep = std::getenv("TOVREN_KEEP_RENDER")) {
        // The suffix keeps this frame from overwriting the one the offscreen test writes under the
        // plain name.
        EXPECT_TRUE(render::writePng(std::string(keep) + ".scene.png", img, &error)) << error;
    }
    // The renderer is a local and is destroyed before the fixture's engine, so the engine must let
    // go of it first.
    engine.removeModule(renderer.get());
}

TEST_F(SceneFileTest, ACornerRadiusUnderHalfAPixelDrawsSquareCorners) {
    std::string error;
    ASSERT_TRUE(engine.scenes().loadNow("Menu", &error)) << error;
    auto renderer = render::Renderer::create({render::Backend::Offscreen, 1280, 720, "test", dir.path()}, &error);
    ASSERT_TRUE(renderer) << error;
    engine.addModule(renderer.get());
    auto* image = engine.world().findPath("/Canvas/Panel/Go")->getComponent<ui::Image>();
    // The button spans x 520..760, y 615..705: its top-left corner pixel is green only when square.
    for (float radius : {1e-7f, 0.3f, -4.f, 0.f}) {
        SCOPED_TRACE(radius);
        image->cornerRadius = radius;
        engine.frame();  // the UI library once divided by a zero segment count here (SIGFPE)
        render::Image8 img;
        ASSERT_TRUE(renderer->capture(img));
        // With the scene's radius of 12 the arc's centre would be (532, 627), about 16 pixels from
        // the middle of this one, so the pixel would lie outside the arc and show what is behind
        // the button.
        const auto* corner = img.at(520, 615);
        EXPECT_GT(corner[1], 120);
        EXPECT_LT(corner[0], 90);
    }
    engine.removeModule(renderer.get());
}

struct MouseUps : engine::Component {
    int count = 0;
    void onMouseUp() override { ++count; }
};

TEST_F(SceneFileTest, PressAndReleaseOverAColliderReachItsObjectThroughTheCamera) {
    std::string error;
    ASSERT_TRUE(engine.scenes().loadNow("Menu", &error)) << error;
    // No renderer is added in this test: picking works from the camera, the colliders and the UI
    // layout.
    render::installPicking(uiSystem);
    auto* barrel = engine.world().find("Barrel");
    // The scene gives the barrel only a mesh; the collider is what a press can hit, and the
    // counter sits on the same object to receive the callback.
    barrel->addComponent<engine::physics::BoxCollider>();
    auto* counter = barrel->addComponent<MouseUps>();
    engine.frame();
    const glm::vec3 p = render::Camera::main()->worldToScreenPoint({0, 0.5f, 0}, {1280, 720});
    auto click = [&](glm::vec2 at) {
        // Press and release are each followed by a frame of their own, so the two are not handled
        // together in one.
        engine.input().queuePointer(at, true);
        engine.frame();
        engine.input().queuePointer(at, false);
        engine.frame();
    };
    click({p.x, p.y});
    EXPECT_EQ(counter->count, 1);
    click({p.x + 300, p.y});  // beside it
    EXPECT_EQ(counter->count, 1);
    // Move it where the bottom panel covers it (clear of the button in the panel's middle).
    barrel->transform().setLocalPosition({1.5f, 0.5f, -2.f});
    engine.frame();
    // Half a unit in front of the new centre and 0.4 below it: low enough on the side facing the
    // camera to fall within the panel on screen.
    const glm::vec3 q = render::Camera::main()->worldToScreenPoint({1.5f, 0.1f, -2.5f}, {1280, 720});
    // Conditions for the clicks to mean anything: the panel covers y 600..720 and the button ends
    // at x 760, so the point is on the panel and clear of the button.
    ASSERT_GT(q.y, 610.f);
    ASSERT_LT(q.y, 710.f);
    ASSERT_GT(q.x, 800.f);
    click({q.x, q.y});  // the UI is in front and takes the press
    EXPECT_EQ(counter->count, 1);
    engine.world().findPath("/Canvas/Panel")->setActive(false);
    // The same point now reaches the barrel, which shows that the panel, not a bad aim, stopped
    // the earlier click.
    click({q.x, q.y});
    EXPECT_EQ(counter->count, 2);
}

}  // namespace
