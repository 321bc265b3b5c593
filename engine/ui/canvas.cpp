#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/layout.h"

namespace engine::ui {

namespace {
std::vector<Canvas*>& canvasList() {
    static std::vector<Canvas*> list = [] {
        std::vector<Canvas*> v;
        v.reserve(16);
        return v;
    }();
    return list;
}
unsigned long long g_sequence = 0;
}  // namespace

float Canvas::scaleFactor(glm::vec2 screen) const {
    const glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.f));
    const float w = std::log2(std::max(screen.x, 1.f) / ref.x);
    const float h = std::log2(std::max(screen.y, 1.f) / ref.y);
    const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    return std::exp2(w + (h - w) * m);
}

float Canvas::scaleFactor() const { return scaleFactor(screenSize()); }

const std::vector<Canvas*>& Canvas::active() {
    sort();  // sortOrder may change at run time; a handful of canvases sort in no time
    return canvasList();
}

void Canvas::sort() {
    auto& l = canvasList();
    std::sort(l.begin(), l.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->sequence_ < b->sequence_;
    });
}

void Canvas::onEnable() {
    sequence_ = ++g_sequence;
    canvasList().push_back(this);
}

void Canvas::onDisable() { std::erase(canvasList(), this); }

}  // namespace engine::ui
