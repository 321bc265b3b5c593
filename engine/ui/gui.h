#pragma once
// Gui: the immediate-mode drawing handed to onGui hooks. Rectangles are screen pixels with the
// origin at the top left. Every call is recorded (headless too), so tests read what was drawn and
// where; the renderer draws the same record over the UI. Recording reuses its storage: no
// allocation per frame once the record has reached its usual size.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace engine {

class Gui {
public:
    enum class Kind : std::uint8_t { Label, Box, Texture, Button };
    struct Call {
        Kind kind = Kind::Label;
        ui::Rect rect;
        /// Label, box or button text; for Texture, the texture name.
        std::string text;
        Color color;
        Color backgroundColor;
        float fontSize = 0.f;
        ui::TextAlignment alignment = ui::TextAlignment::UpperLeft;
    };

    // Style for the calls that follow; reset to these defaults at the start of every pass.
    /// Text colour and texture tint.
    Color color{1.f, 1.f, 1.f, 1.f};
    /// Fill of boxes and buttons.
    Color backgroundColor{0.f, 0.f, 0.f, 0.6f};
    /// Line height in pixels.
    float fontSize = 16.f;
    ui::TextAlignment alignment = ui::TextAlignment::UpperLeft;

    void label(const ui::Rect& rect, std::string_view text);
    /// A filled panel, with its text centred at the top.
    void box(const ui::Rect& rect, std::string_view text = {});
    /// `texture` names a PNG under the content folder's textures/; it is stretched over the rectangle.
    void drawTexture(const ui::Rect& rect, std::string_view texture);
    /// A box with centred text; true in the frame a press and release both land inside it.
    bool button(const ui::Rect& rect, std::string_view text);

    /// What this frame's pass has drawn so far, in call order.
    [[nodiscard]] std::span<const Call> recorded() const { return {calls_.data(), count_}; }
    /// Labels (and boxes, buttons) whose text is exactly `text`; null when none. For tests.
    [[nodiscard]] const Call* find(std::string_view text) const;

    /// Starts a pass: clears the record and the style. `pointer` is this frame's pointer state.
    void begin(glm::vec2 pointer, glm::vec2 pressPosition, bool released);

private:
    Call& push(Kind kind, const ui::Rect& rect, std::string_view text);

    std::vector<Call> calls_;
    std::size_t count_ = 0;
    glm::vec2 pointer_{-1.f}, press_{-1.f};
    bool released_ = false;
};

}  // namespace engine
