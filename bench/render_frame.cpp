// Cost of the engine drawing a level-like frame offscreen at 1280x720 with its UI and the sun's
// shadows, against a small hand-written OpenGL program drawing exactly the same geometry (the same
// meshes at the same levels of detail, instance counts, shaders, shadow map, target size and UI
// draw list) with the fewest GL calls. The engine's frame is also drawn as before culling and
// levels of detail, every face at full detail, so that saving shows, and without shadows, so their
// cost shows. The four alternate frame by frame in one run, so a busy machine slows them alike, and
// every frame is waited for (glFinish): the time is the whole frame, not its submission.
// Prints the medians, the level frame's triangles, and the engine/hand-written ratio last.
// Arguments: [frames (200)] [PNG files to write the engine's and the hand-written frames to].
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/render_frame/hand_drawn_frame.h"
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

int pixelsApart(const render::Image8& a, const render::Image8& b) {
    if (a.pixels.size() != b.pixels.size()) return a.width * a.height;
    int n = 0;
    for (std::size_t i = 0; i + 2 < a.pixels.size(); i += 3) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(a.pixels[i + c] - b.pixels[i + c]));
        n += d > 8 ? 1 : 0;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    engine::Engine e;
    e.log().setEcho(false);
    ui::UiSystem uiSystem;
    std::string error;
    auto r = render::Renderer::create({render::Backend::Offscreen, 1280, 720, "bench", TOVREN_CONTENT_DIR}, &error);
    if (!r) {
        std::fprintf(stderr, "render_frame: %s\n", error.c_str());
        return 1;
    }
    e.addModule(&uiSystem);
    e.addModule(r.get());
    buildLevel(e.world());
    buildUi(e.world());
    e.world().createObject("Hud")->addComponent<Hud>();
    for (int i = 0; i < 20; ++i) e.frame();  // fonts, textures and caches settle
    r->finish();
    bench::HandDrawnFrame hand;
    if (!hand.create(1280, 720, &error)) {
        std::fprintf(stderr, "render_frame: %s\n", error.c_str());
        return 1;
    }

    // The hand-written frame draws its shadow map every frame: so do the engine's, though nothing moves.
    const render::DrawOptions before{.cullBackFaces = false, .levelOfDetail = false, .reuseShadowMap = false};
    const render::DrawOptions unshadowed{.shadows = false};
    const render::DrawOptions level{.reuseShadowMap = false};
    std::vector<double> tBefore, tLevel, tHand, tUnshadowed;
    std::int64_t trianglesBefore = 0, triangles = 0, trianglesUnshadowed = 0;
    auto engineFrame = [&](const render::DrawOptions& o, std::vector<double>* t, std::int64_t* tris) {
        r->drawOptions = o;
        const double a = bench::nowSeconds();
        e.frame();
        r->finish();
        if (t) t->push_back(bench::nowSeconds() - a);
        *tris = r->lastTriangleCount();
    };
    // Each round draws all four, in the orders of a balanced Latin square, so over four rounds each
    // frame comes first once and follows each of the others once (what the frame before leaves
    // behind, freed memory or cold caches, falls on all four alike). A busy machine slows the four
    // of one round alike: the ratios are taken round by round.
    static constexpr int kOrders[4][4] = {{0, 1, 3, 2}, {1, 2, 0, 3}, {2, 3, 1, 0}, {3, 0, 2, 1}};
    std::vector<double> ratios, shadowRatios;
    for (int i = -12; i < frames; ++i) {  // the first rounds only warm up
        std::vector<double>* keep[4] = {&tBefore, &tLevel, &tHand, &tUnshadowed};
        if (i < 0) keep[0] = keep[1] = keep[2] = keep[3] = nullptr;
        const std::size_t n = tLevel.size();
        for (int k = 0; k < 4; ++k) {
            switch (kOrders[((i % 4) + 4) % 4][k]) {
                case 0: engineFrame(before, keep[0], &trianglesBefore); break;
                case 1: engineFrame(level, keep[1], &triangles); break;
                case 3: engineFrame(unshadowed, keep[3], &trianglesUnshadowed); break;
                default: {
                    const double a = bench::nowSeconds();
                    hand.drawAndWait();
                    if (keep[2]) keep[2]->push_back(bench::nowSeconds() - a);
                }
            }
        }
        if (i >= 0) {
            ratios.push_back(tLevel[n] / tHand[n]);
            shadowRatios.push_back(tLevel[n] / tUnshadowed[n]);
        }
    }

    render::Image8 mine, theirs;
    engineFrame(level, nullptr, &triangles);
    if (r->lastGroundCuts() != 0) {  // the hand-written frame draws every mesh whole
        std::fprintf(stderr, "render_frame: the engine cut %d meshes at the ground, which the hand-written frame does not\n",
                     r->lastGroundCuts());
        return 1;
    }
    r->capture(mine);
    hand.drawAndWait();
    hand.capture(theirs);
    if (argc > 2 && render::writePng(argv[2], mine, &error)) std::printf("frame written to %s\n", argv[2]);
    if (argc > 3 && render::writePng(argv[3], theirs, &error)) std::printf("hand-written frame written to %s\n", argv[3]);
    const double msBefore = bench::median(tBefore) * 1e3, ms = bench::median(tLevel) * 1e3,
                 msHand = bench::median(tHand) * 1e3, msUnshadowed = bench::median(tUnshadowed) * 1e3;
    std::printf("level frame: %d meshes in %d draw calls; the hand-written one: %d draw calls, %lld triangles, its "
                "picture %d pixels apart\n",
                r->lastDrawCount(), r->lastDrawCalls(), hand.drawCalls(), static_cast<long long>(hand.triangles()),
                pixelsApart(mine, theirs));
    std::printf("hand-written frame of the same geometry, median: %.3f ms\n", msHand);
    std::printf("level frame as before (no culling, full detail), median: %.3f ms, %lld triangles per frame\n", msBefore,
                static_cast<long long>(trianglesBefore));
    std::printf("level frame without shadows, median: %.3f ms\n", msUnshadowed);
    std::printf("level frame with UI and shadows, median: %.3f ms, %lld triangles per frame (%.0f%% less time than "
                "before; with / without shadows, median of the rounds' ratios: %.3f)\n",
                ms, static_cast<long long>(triangles), (1.0 - ms / msBefore) * 100.0, bench::median(shadowRatios));
    std::printf("engine / hand-written (median of the rounds' ratios): %.3f\n", bench::median(ratios));
    hand.destroy();
    return 0;
}
