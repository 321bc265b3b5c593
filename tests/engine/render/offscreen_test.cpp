// Offscreen rendering: a scene built in C++ is drawn through EGL with no display, captured and
// written as PNG, and its pixels are checked where known objects must appear.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "tests/support/temp_dir.h"

using engine::Color;
using engine::SceneObject;
namespace render = engine::render;
namespace ui = engine::ui;

namespace {

struct Rgb {
    int r, g, b;
};

#if defined(__SANITIZE_ADDRESS__)
// Freed memory waits in the sanitizer's quarantine; this hands it back, so resident memory counts
// only what is still held.
extern "C" void __sanitizer_purge_allocator();
void purgeFreed() { __sanitizer_purge_allocator(); }
#else
void purgeFreed() {}
#endif

std::int64_t residentBytes() {
    purgeFreed();
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

Rgb pixel(const render::Image8& img, int x, int y) {
    const auto* p = img.at(x, y);
    return {p[0], p[1], p[2]};
}

class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer = render::Renderer::create({render::Backend::Offscreen, 640, 360, "test", TOVREN_CONTENT_DIR}, &error);
        ASSERT_TRUE(renderer) << error;
        engine.addModule(&uiSystem);
        engine.addModule(renderer.get());
    }

    SceneObject* mesh(const char* name, render::Mesh m, glm::vec3 at, glm::vec3 scale, Color c) {
        auto* o = engine.world().createObject(name);
        o->transform().setLocalPosition(at);
        o->transform().setLocalScale(scale);
        auto* r = o->addComponent<render::MeshRenderer>();
        r->mesh = m;
        r->color = c;
        return o;
    }

    // Camera 8 m behind the origin and 3 m up, looking at it along +Z; the light comes from high
    // up behind the camera's left shoulder.
    void buildScene() {
        auto* cam = engine.world().createObject("Camera");
        cam->setTag("MainCamera");
        cam->transform().setLocalPosition({0, 3, -8});
        cam->transform().lookAt({0, 0.5f, 0});
        cam->addComponent<render::Camera>()->backgroundColor = {0.2f, 0.4f, 0.8f, 1.f};
        auto* sun = engine.world().createObject("Sun");
        sun->transform().lookAt(glm::vec3(0.5f, -1.f, 1.f));  // shines down, ahead and to the right
        sun->addComponent<render::Light>();
        mesh("Ground", render::Mesh::Plane, {0, 0, 0}, {40, 1, 40}, {0.2f, 0.6f, 0.2f, 1});
        auto* crate = mesh("Crate", render::Mesh::Box, {0, 0.5f, 0}, {1, 1, 1}, {0.9f, 0.1f, 0.1f, 1});
        crate->transform().setLocalEulerAngles({0, 45, 0});
        mesh("RightMarker", render::Mesh::Cylinder, {3, 0.5f, 0}, {0.6f, 1, 0.6f}, {1, 0.9f, 0.1f, 1});

        auto* canvas = engine.world().createObject("Canvas");
        canvas->addComponent<ui::Canvas>();
        auto* btn = engine.world().createObject("Button", canvas);
        auto* rt = btn->addComponent<ui::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
        rt->anchoredPosition = {20, -20};
        rt->sizeDelta = {200, 80};
        btn->addComponent<ui::Image>()->color = {0.1f, 0.1f, 0.9f, 1};
        btn->addComponent<ui::Button>();
        auto* label = engine.world().createObject("Label", btn);
        label->addComponent<ui::RectTransform>()->stretch();
        auto* text = label->addComponent<ui::Text>();
        text->text = "Play";
        text->fontSize = 40;
        text->color = {1, 1, 1, 1};
        text->alignment = ui::TextAlignment::MiddleCenter;
    }

    engine::Engine engine;
    ui::UiSystem uiSystem;
    std::unique_ptr<render::Renderer> renderer;
};

TEST_F(OffscreenTest, SceneAndUiAppearWhereTheyMustAndThePngHoldsTheFrame) {
    buildScene();
    engine.frame();
    render::Image8 img;
    ASSERT_TRUE(renderer->capture(img));
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 360);

    auto* cam = engine.world().find("Camera")->getComponent<render::Camera>();
    const glm::vec2 screen{640, 360};
    auto at = [&](glm::vec3 world) {
        const glm::vec3 p = cam->worldToScreenPoint(world, screen);
        return pixel(img, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const Rgb crate = at({-0.35f, 0.6f, -0.35f});  // middle of its face towards the light
    EXPECT_GT(crate.r, 120);
    EXPECT_LT(crate.g, 60);
    const Rgb marker = at({3, 0.5f, -0.3f});  // +X is to the right of the screen's centre
    EXPECT_GT(cam->worldToScreenPoint({3, 0.5f, 0}, screen).x, 320.f);
    EXPECT_GT(marker.r, 120);
    EXPECT_GT(marker.g, 100);
    EXPECT_LT(marker.b, 60);
    const Rgb ground = at({-3, 0, -3});
    EXPECT_GT(ground.g, ground.r + 30);
    const Rgb sky = pixel(img, 600, 90);
    EXPECT_NEAR(sky.r, 51, 4);
    EXPECT_NEAR(sky.g, 102, 4);
    EXPECT_NEAR(sky.b, 204, 4);
    // The canvas is scaled to 640x360 (half the 1280x720 layout): the button spans x 10..110, y 10..50.
    const Rgb button = pixel(img, 14, 14);
    EXPECT_LT(button.r, 40);
    EXPECT_GT(button.b, 200);
    int white = 0;  // the label's glyphs inside the button
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 110; ++x) white += pixel(img, x, y).r > 200 ? 1 : 0;
    EXPECT_GT(white, 40);

    // The crate is turned 45 degrees: its face towards the light is brighter than the one turned away.
    const Rgb lit = crate;
    const Rgb shaded = at({0.35f, 0.6f, -0.35f});
    EXPECT_GT(lit.r, shaded.r + 20);

    testsupport::TempDir dir;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(render::screenshot(dir.path() / "frame.png", &w, &h, &error)) << error;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    render::Image8 back;
    ASSERT_TRUE(render::readPng(dir.path() / "frame.png", back, &error)) << error;
    ASSERT_EQ(back.width, 640);
    for (int x : {14, 320, 600})
        for (int c = 0; c < 3; ++c) EXPECT_EQ(back.at(x, 20)[c], img.at(x, 20)[c]);
    if (const char* keep = std::getenv("TOVREN_KEEP_RENDER")) {  // to look at the frame by eye
        EXPECT_TRUE(render::writePng(keep, img, &error)) << error;
    }
}

// The renderer is found as its engine's module: not before it is added, and not by a later engine.
TEST(RendererOwner, IsTheModuleOfTheEngineItWasAddedTo) {
    std::string error;
    auto renderer = render::Renderer::create({render::Backend::Offscreen, 64, 36, "test", TOVREN_CONTENT_DIR}, &error);
    ASSERT_TRUE(renderer) << error;
    {
        engine::Engine first;
        EXPECT_EQ(render::Renderer::current(), nullptr) << "made, not yet added";
        first.addModule(renderer.get());
        EXPECT_EQ(render::Renderer::current(), renderer.get());
        first.frame();
        EXPECT_EQ(renderer->framesDrawn(), 1);
    }
    engine::Engine second;
    EXPECT_EQ(render::Renderer::current(), nullptr);
    EXPECT_FALSE(render::screenshot("/tmp/never.png", nullptr, nullptr, &error));
    EXPECT_NE(error.find("nothing is drawn headless"), std::string::npos) << error;
    second.frame();
    EXPECT_EQ(renderer->framesDrawn(), 1) << "the second engine does not draw through it";
}

TEST_F(OffscreenTest, TheSameFrameDrawnTwiceIsIdenticalAndScreenshotNeedsAFrame) {
    std::string error;
    EXPECT_FALSE(render::screenshot("/tmp/never.png", nullptr, nullptr, &error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    buildScene();
    engine.frame();
    render::Image8 a, b;
    ASSERT_TRUE(renderer->capture(a));
    engine.frame();
    ASSERT_TRUE(renderer->capture(b));
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_FALSE(render::screenshot("/nonexistent-folder/x.png", nullptr, nullptr, &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
}

// Nothing waits for an offscreen frame but the renderer itself: unless it does, the driver queues
// every frame submitted and the process grows by hundreds of kilobytes a frame.
TEST_F(OffscreenTest, ResidentMemoryStaysFlatOverThousandsOfFrames) {
    buildScene();
    for (int i = 0; i < 500; ++i) engine.frame();  // caches, fonts and the driver's pools settle
    const std::int64_t before = residentBytes();
    for (int i = 1; i <= 2500; ++i) {
        engine.frame();
        if (i % 250 == 0) purgeFreed();  // the quarantine would otherwise fill to its cap first
    }
    const std::int64_t grown = residentBytes() - before;
    EXPECT_LT(grown, 16 << 20) << "grew by " << grown / 1024 << " KB over 2500 frames";
    render::Image8 img;
    EXPECT_TRUE(renderer->capture(img));
}

}  // namespace
