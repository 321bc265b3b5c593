#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/maths/maths.h"
#include "engine/ui/layout.h"

namespace engine::ui {

namespace {
// The enabled canvases of a world, kept by that world (World::state): drawn and hit in sort order.
struct CanvasList {
    CanvasList() { canvases.reserve(16); }
    std::vector<Canvas*> canvases;
    unsigned long long sequence = 0;  // enable order, the tie-break of equal sort orders
};

std::vector<Canvas*>* canvasList() {
    Engine* e = Engine::tryCurrent();
    return e ? &e->world().state<CanvasList>().canvases : nullptr;
}
}  // namespace

float Canvas::scaleFactor(glm::vec2 screen) const {
    const glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.f));
    const float w = engine::maths::log2(std::max(screen.x, 1.f) / ref.x);
    const float h = engine::maths::log2(std::max(screen.y, 1.f) / ref.y);
    const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    return engine::maths::exp2(w + (h - w) * m);
}

float Canvas::scaleFactor() const { return scaleFactor(screenSize()); }

const std::vector<Canvas*>& Canvas::active() {
    static const std::vector<Canvas*> none;  // no engine: nothing to draw
    if (!canvasList()) return none;
    sort();  // sortOrder may change at run time; a handful of canvases sort in no time
    return *canvasList();
}

void Canvas::sort() {
    if (!canvasList()) return;
    auto& l = *canvasList();
    std::sort(l.begin(), l.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->sequence_ < b->sequence_;
    });
}

void Canvas::onEnable() {
    CanvasList& l = object().world()->state<CanvasList>();
    sequence_ = ++l.sequence;
    l.canvases.push_back(this);
}

void Canvas::onDisable() { std::erase(object().world()->state<CanvasList>().canvases, this); }

}  // namespace engine::ui
