// Cost of drawing a level-like frame offscreen at 1280x720 with its UI, against a frame that only
// clears and draws an empty UI frame, in the same run. Prints the median of each and their ratio
// last. Frames are waited for (glFinish), so the time is the whole frame, not its submission.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace render = engine::render;
namespace ui = engine::ui;
using engine::Color;
using engine::SceneObject;

namespace {

SceneObject* mesh(engine::World& w, const char* name, render::Mesh m, glm::vec3 at, glm::vec3 scale, Color c,
                  SceneObject* parent = nullptr) {
    auto* o = w.createObject(name, parent);
    o->transform().setLocalPosition(at);
    o->transform().setLocalScale(scale);
    auto* r = o->addComponent<render::MeshRenderer>();
    r->mesh = m;
    r->color = c;
    return o;
}

// A stretch of road with kerbs, trees and markers, a truck of a dozen parts with crates on its bed.
void buildLevel(engine::World& w) {
    auto* cam = w.createObject("Camera");
    cam->setTag("MainCamera");
    cam->transform().setLocalPosition({0, 4, -9});
    cam->transform().lookAt({0, 1, 4});
    cam->addComponent<render::Camera>();
    auto* sun = w.createObject("Sun");
    sun->transform().lookAt({0.4f, -1.f, 0.6f});
    sun->addComponent<render::Light>();
    mesh(w, "Ground", render::Mesh::Plane, {0, 0, 0}, {400, 1, 400}, {0.35f, 0.6f, 0.3f, 1});
    for (int i = 0; i < 40; ++i) {
        const float z = static_cast<float>(i) * 10.f - 20.f;
        mesh(w, "Road", render::Mesh::Box, {0, 0.01f, z}, {6, 0.02f, 10}, {0.25f, 0.25f, 0.27f, 1});
        mesh(w, "Line", render::Mesh::Box, {0, 0.025f, z}, {0.15f, 0.02f, 4}, {0.95f, 0.95f, 0.9f, 1});
        for (float side : {-1.f, 1.f}) {
            mesh(w, "Kerb", render::Mesh::Box, {side * 3.2f, 0.1f, z}, {0.4f, 0.2f, 10}, {0.8f, 0.8f, 0.8f, 1});
            if (i % 2 == 0) {
                mesh(w, "Trunk", render::Mesh::Cylinder, {side * 7.f, 1.f, z}, {0.4f, 2, 0.4f}, {0.45f, 0.3f, 0.2f, 1});
                mesh(w, "Crown", render::Mesh::Sphere, {side * 7.f, 3.f, z}, {2.5f, 2.5f, 2.5f}, {0.2f, 0.5f, 0.2f, 1});
            }
        }
    }
    auto* truck = w.createObject("Truck");
    truck->transform().setLocalPosition({0, 0, 2});
    mesh(w, "Cab", render::Mesh::Box, {0, 1.6f, 2.2f}, {2.2f, 1.8f, 1.8f}, {0.85f, 0.2f, 0.15f, 1}, truck);
    mesh(w, "Glass", render::Mesh::Box, {0, 2.0f, 3.05f}, {2.0f, 0.8f, 0.1f}, {0.3f, 0.45f, 0.6f, 1}, truck);
    mesh(w, "Chassis", render::Mesh::Box, {0, 0.8f, 0}, {2.2f, 0.4f, 6}, {0.2f, 0.2f, 0.22f, 1}, truck);
    mesh(w, "Bed", render::Mesh::Box, {0, 1.05f, -1}, {2.3f, 0.1f, 4}, {0.5f, 0.35f, 0.2f, 1}, truck);
    for (int i = 0; i < 6; ++i) {
        auto* wheel = mesh(w, "Wheel", render::Mesh::Cylinder, {i % 2 ? 1.15f : -1.15f, 0.5f, 2.f - static_cast<float>(i / 2) * 2.f},
                           {1, 0.4f, 1}, {0.1f, 0.1f, 0.1f, 1}, truck);
        wheel->transform().setLocalEulerAngles({0, 0, 90});
    }
    for (int i = 0; i < 12; ++i)
        mesh(w, "Crate", render::Mesh::Box,
             {-0.6f + static_cast<float>(i % 3) * 0.6f, 1.4f + static_cast<float>(i / 6) * 0.6f,
              -2.f + static_cast<float>((i / 3) % 2) * 0.7f},
             {0.58f, 0.58f, 0.58f}, {0.75f, 0.55f, 0.3f, 1}, truck);
    for (int i = 0; i < 10; ++i)
        mesh(w, "Marker", render::Mesh::Cylinder, {2.f, 0.05f, 15.f + static_cast<float>(i) * 20.f}, {1.5f, 0.1f, 1.5f},
             {1, 0.85f, 0.1f, 0.6f})
            ->getComponent<render::MeshRenderer>()
            ->unlit = true;
}

void buildUi(engine::World& w) {
    auto* canvas = w.createObject("Canvas");
    canvas->addComponent<ui::Canvas>();
    auto add = [&](SceneObject* parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, Color c,
                   const char* label) {
        auto* o = w.createObject(name, parent);
        auto* rt = o->addComponent<ui::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        auto* im = o->addComponent<ui::Image>();
        im->color = c;
        im->cornerRadius = 10;
        o->addComponent<ui::Button>();
        if (label) {
            auto* l = w.createObject("Label", o);
            l->addComponent<ui::RectTransform>()->stretch();
            auto* t = l->addComponent<ui::Text>();
            t->text = label;
            t->fontSize = 30;
            t->color = {1, 1, 1, 1};
            t->alignment = ui::TextAlignment::MiddleCenter;
        }
        return o;
    };
    add(canvas, "Pause", {1, 1}, {-20, -20}, {90, 90}, {0.2f, 0.2f, 0.2f, 0.7f}, "II");
    add(canvas, "Left", {0, 0}, {30, 30}, {150, 150}, {1, 1, 1, 0.35f}, "<");
    add(canvas, "Right", {0, 0}, {200, 30}, {150, 150}, {1, 1, 1, 0.35f}, ">");
    add(canvas, "Gas", {1, 0}, {-30, 30}, {150, 200}, {0.2f, 0.8f, 0.2f, 0.5f}, "Gas");
    add(canvas, "Brake", {1, 0}, {-200, 30}, {150, 150}, {0.8f, 0.2f, 0.2f, 0.5f}, "Brake");
    auto* panel = add(canvas, "Status", {0, 1}, {20, -20}, {360, 110}, {0, 0, 0, 0.45f}, nullptr);
    auto* t = w.createObject("Text", panel);
    t->addComponent<ui::RectTransform>()->stretch();
    auto* text = t->addComponent<ui::Text>();
    text->text = "Level 3   Crates 12/12\nTime 01:24";
    text->fontSize = 32;
    text->color = {1, 1, 1, 1};
    text->alignment = ui::TextAlignment::MiddleLeft;
}

struct Hud : engine::Component {
    void onGui(engine::Gui& gui) override { gui.label({560, 20, 200, 30}, "Delivery in 400 m"); }
};

double medianFrame(engine::Engine& e, render::Renderer& r, int frames) {
    for (int i = 0; i < 20; ++i) e.frame();  // fonts, textures and caches settle
    r.finish();
    std::vector<double> t;
    t.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double a = bench::nowSeconds();
        e.frame();
        r.finish();
        t.push_back(bench::nowSeconds() - a);
    }
    return bench::median(t);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    engine::log().setEcho(false);
    engine::Engine e;
    ui::UiSystem uiSystem;
    std::string error;
    auto r = render::Renderer::create({render::Backend::Offscreen, 1280, 720, "bench", TOVREN_CONTENT_DIR}, &error);
    if (!r) {
        std::fprintf(stderr, "render_frame: %s\n", error.c_str());
        return 1;
    }
    e.addModule(&uiSystem);
    e.addModule(r.get());

    const double empty = medianFrame(e, *r, frames);  // nothing in the world: clear and an empty UI frame
    buildLevel(e.world());
    buildUi(e.world());
    e.world().createObject("Hud")->addComponent<Hud>();
    const double level = medianFrame(e, *r, frames);
    if (argc > 2) {
        render::Image8 img;
        if (r->capture(img) && render::writePng(argv[2], img, &error)) std::printf("frame written to %s\n", argv[2]);
    }
    std::printf("meshes drawn per frame: %d\n", r->lastDrawCount());
    std::printf("empty frame (clear + empty UI frame), median: %.3f ms\n", empty * 1e3);
    std::printf("level frame with UI, median: %.3f ms\n", level * 1e3);
    std::printf("level frame / empty frame: %.2f\n", level / empty);
    return 0;
}
