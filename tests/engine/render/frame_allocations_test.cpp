// Steady-state frames of a scene with meshes, UI, an onGui hook and a running tween, drawn
// offscreen, make no heap allocations (C++ new) once warmed up, and the memory a frame frees is kept.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "tests/support/alloc_count/alloc_count.h"


namespace {

namespace render = engine::render;
namespace ui = engine::ui;

struct Hud : engine::Component {
    void onGui(engine::Gui& gui) override {
        gui.box({20, 20, 300, 80}, "Deliver the crates to the depot");
        gui.label({30, 60, 280, 30}, "Crates on board: twelve of twelve");
        gui.drawTexture({330, 20, 60, 60}, "ui/steering_wheel.png");
    }
};

TEST(FrameAllocations, SteadyStateFramesWithUiAndMeshesAllocateNothing) {
    engine::Engine e;
    ui::UiSystem uiSystem;
    std::string error;
    auto r = render::Renderer::create({render::Backend::Offscreen, 640, 360, "test", TOVREN_CONTENT_DIR}, &error);
    ASSERT_TRUE(r) << error;
    e.addModule(&uiSystem);
    e.addModule(r.get());
    auto* cam = e.world().createObject("Camera");
    cam->transform().setLocalPosition({0, 3, -8});
    cam->addComponent<render::Camera>();
    e.world().createObject("Sun")->addComponent<render::Light>();
    std::vector<engine::SceneObject*> load;  // carried along with the camera, as a truck's crates
    for (int i = 0; i < 50; ++i) {
        auto* o = e.world().createObject("Crate");
        if (i < 5) load.push_back(o);
        o->transform().setLocalPosition({static_cast<float>(i % 10) - 5.f, 0.5f, static_cast<float>(i / 10) * 2.f});
        auto* m = o->addComponent<render::MeshRenderer>();
        m->mesh = i % 2 ? render::Mesh::Box : render::Mesh::Cylinder;
        m->texture = i % 3 ? "" : "ui/steering_wheel.png";
        m->color.a = i % 7 ? 1.f : 0.5f;
    }
    auto* canvas = e.world().createObject("Canvas");
    canvas->addComponent<ui::Canvas>();
    for (int i = 0; i < 8; ++i) {
        auto* b = e.world().createObject("Button", canvas);
        auto* rt = b->addComponent<ui::RectTransform>();
        rt->anchoredPosition = {static_cast<float>(i) * 120.f - 420.f, -250.f};
        b->addComponent<ui::Image>()->cornerRadius = 12.f;
        b->addComponent<ui::Button>();
        auto* label = e.world().createObject("Label", b);
        label->addComponent<ui::RectTransform>()->stretch();
        label->addComponent<ui::Text>()->text = "A label long enough to wrap inside its button";
    }
    auto* wheel = e.world().findPath("/Canvas/Button");
    wheel->transform().setLocalEulerAngles({0, 0, 30});
    e.world().createObject("Hud")->addComponent<Hud>();
    ui::Tween::moveLocal(*e.world().findPath("/Canvas/Button[3]"), {0, 300, 0}, 100.f, ui::Ease::InCubic, true);

    for (int i = 0; i < 30; ++i) e.frame();
    const std::size_t before = testsupport::allocationCount();
    for (int i = 0; i < 60; ++i) {
        if (i == 30) {  // a press and release on a button in between
            e.input().queuePointer({300, 300}, true);
            e.input().queuePointer({300, 300}, false);
        }
        e.frame();
    }
    EXPECT_EQ(testsupport::allocationCount() - before, 0u);
    EXPECT_GT(r->framesDrawn(), 80);

    // Driving: the crates' shadows are drawn over the map of what stands still each frame, and the
    // map's region moves on (15 m while measured) and what stands still is drawn again.
    const auto drive = [&] {
        for (engine::SceneObject* o : load) o->transform().setLocalPosition(o->transform().localPosition() + glm::vec3(0, 0, 0.25f));
        cam->transform().setLocalPosition(cam->transform().localPosition() + glm::vec3(0, 0, 0.25f));
        e.frame();
    };
    for (int i = 0; i < 30; ++i) drive();  // the shadow pass's shaders are compiled on first use
    const std::int64_t stillMapsBefore = r->stillShadowMapsDrawn();
    const std::size_t driving = testsupport::allocationCount();
    for (int i = 0; i < 60; ++i) drive();
    EXPECT_EQ(testsupport::allocationCount() - driving, 0u) << "driving";
    EXPECT_GE(r->stillShadowMapsDrawn() - stillMapsBefore, 1) << "the region moved on while measured";
    e.removeModule(r.get());
}

// The rasteriser's frame memory is freed when the next frame starts. Once a renderer runs, what a
// heavy frame freed stays with the process for the next one instead of going back to the system
// and returning page by page (a millisecond a frame at 1280x720 with the rasteriser's threads).
TEST(FrameMemory, MemoryAFrameFreesIsKeptForTheNext) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer has an allocator of its own";
#else
    std::string error;
    auto r = render::Renderer::create({render::Backend::Offscreen, 64, 64, "test", TOVREN_CONTENT_DIR}, &error);
    ASSERT_TRUE(r) << error;
    // 24 MB in the 64 KB blocks the rasteriser bins into, freed from the top of the heap down.
    std::vector<char*> blocks(384);
    for (char*& b : blocks) {
        b = static_cast<char*>(std::malloc(64 << 10));
        ASSERT_TRUE(b);
        b[0] = 1;
    }
    const std::size_t grown = mallinfo2().arena;
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) std::free(*b);
    const std::size_t kept = mallinfo2().arena;
    EXPECT_GE(kept + (1u << 20), grown) << "the heap gave back " << (grown - kept) / 1024 << " KB";
#endif
}

}  // namespace
