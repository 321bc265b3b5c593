/*
 * Records immediate-mode draw calls into reusable slots, each stamped with the style current at
 * the time. `begin` must open every pass, since it rewinds the record, resets the style and stores
 * the pointer state that `button` tests.
 */
#include "engine/ui/gui.h"

namespace engine {

void Gui::begin(glm::vec2 pointer, glm::vec2 pressPosition, bool released) {
    count_ = 0;
    color = Color{1.f, 1.f, 1.f, 1.f};
    backgroundColor = Color{0.f, 0.f, 0.f, 0.6f};
    fontSize = 16.f;
    alignment = ui::TextAlignment::UpperLeft;
    pointer_ = pointer;
    press_ = pressPosition;
    released_ = released;
}

// The returned reference holds only until the next push, which may grow the vector and move the
// slots.
Gui::Call& Gui::push(Kind kind, const ui::Rect& rect, std::string_view text) {
    if (count_ == calls_.size()) calls_.emplace_back();
    Call& c = calls_[count_++];
    c.kind = kind;
    c.rect = rect;
    c.text.assign(text);  // reuses the slot's capacity
    c.color = color;
    c.backgroundColor = backgroundColor;
    c.fontSize = fontSize;
    c.alignment = alignment;
    return c;
}

void Gui::label(const ui::Rect& rect, std::string_view text) { push(Kind::Label, rect, text); }

void Gui::box(const ui::Rect& rect, std::string_view text) {
    Call& c = push(Kind::Box, rect, text);
    // Changes the recorded call only; the caller's `alignment` style stays as set.
    c.alignment = ui::TextAlignment::UpperCenter;
}

void Gui::drawTexture(const ui::Rect& rect, std::string_view texture) { push(Kind::Texture, rect, texture); }

bool Gui::button(const ui::Rect& rect, std::string_view text) {
    Call& c = push(Kind::Button, rect, text);
    c.alignment = ui::TextAlignment::MiddleCenter;
    // Checking the press position too means a press begun elsewhere and dragged in does not count.
    return released_ && rect.contains(pointer_) && rect.contains(press_);
}

const Gui::Call* Gui::find(std::string_view text) const {
    // Slots from `count_` on may still hold an earlier pass's calls.
    for (std::size_t i = 0; i < count_; ++i)
        if (calls_[i].kind != Kind::Texture && calls_[i].text == text) return &calls_[i];
    return nullptr;
}

}  // namespace engine
