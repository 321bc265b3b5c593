#pragma once
// Keyboard and controller focus. A FocusGroup marks a panel whose buttons the arrow keys, Tab and a
// controller's pad move between; Enter (or the controller's A) presses the focused button, which
// draws a ring around it. Only the topmost group on screen takes these keys, and only its buttons
// that a pointer could press there now (active, interactable, not covered by another panel or an
// overlay). With no group on screen the keys are left to the game (the arrows drive).
#include <array>
#include <cstddef>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Input;
}

namespace engine::ui {

class Button;
class UiSystem;

class FocusGroup : public Component {
public:
    /// The button focused when the keys first reach this group; null picks the first in the panel.
    Ref<Button> first;
};

/// The focus of one UI system. Costs nothing in a frame with no focus and no navigation key; with
/// one it walks the active canvases a few times (no allocation).
class FocusNavigator {
public:
    /// At the pointer-events step: moves or presses the focus as this frame's input says, and drops
    /// it when its button can no longer be reached.
    void update(const Input& in, UiSystem& ui);
    [[nodiscard]] Button* focused() const;
    /// Focuses `b` (null clears the focus).
    void focus(Button* b);

    static constexpr std::size_t kMaxButtons = 48;

private:
    struct Candidate {
        Button* button = nullptr;
        glm::vec2 centre{0.f};
    };
    /// The reachable buttons of the topmost group, in tree order; the count.
    std::size_t gather(UiSystem& ui);
    [[nodiscard]] std::size_t indexOf(const Button* b) const;
    void move(glm::vec2 direction);

    Ref<Button> focused_;
    std::array<Candidate, kMaxButtons> found_{};
    std::size_t count_ = 0;
    FocusGroup* group_ = nullptr;
};

}  // namespace engine::ui
