#pragma once
// A rectangle in screen pixels, origin at the top left, y growing downwards (the layout and the
// immediate-mode Gui both answer in these units).
#include <glm/glm.hpp>

namespace engine::ui {

struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

    [[nodiscard]] bool contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    [[nodiscard]] glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    [[nodiscard]] float right() const { return x + width; }
    [[nodiscard]] float bottom() const { return y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine::ui
