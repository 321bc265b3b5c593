#pragma once
// Text: a string drawn inside its RectTransform, wrapped at the rectangle's width, in DejaVu Sans.
#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine::ui {

/// Where text sits inside its rectangle (scene files name these "UpperLeft" ... "LowerRight").
enum class TextAlignment : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Component {
public:
    std::string text;
    /// Height of a line in layout units.
    float fontSize = 24.f;
    Color color{0.1f, 0.1f, 0.1f, 1.f};
    TextAlignment alignment = TextAlignment::UpperLeft;
    /// Text blocks pointer hits only when asked to (labels on buttons let the press through).
    bool raycastTarget = false;
};

}  // namespace engine::ui
