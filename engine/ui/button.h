#pragma once
// Button: a clickable UI object. It is hit through its own Image (or any image below it that has no
// nearer button); a press and a release over the same, topmost, interactable button is a click.
// Clicks go to the handlers bound in the scene file (`onClick`), then to listeners added in code.
// While pressed or disabled, the button tints its image.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine::ui {

/// A click bound in a scene file: {"component": "/LevelUI", "type": "GameMenu", "handler": "OnResumeBtn"}.
/// The handler is one the target's type registered (FieldList::handler); the load checks the name.
struct ButtonCall {
    Ref<Component> target;
    std::string handler;
    /// Set by the loader from the registered handler.
    std::function<void(Component&)> call;
};

class Button : public Component {
public:
    bool interactable = true;
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Handlers bound in the scene file, run in order on a click; a target destroyed since is skipped.
    std::vector<ButtonCall> onClick;

    /// Called, in the order added, at the pointer-events step of the frame the click completes.
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    [[nodiscard]] std::size_t listenerCount() const { return listeners_.size(); }

    /// Runs the bound handlers, then the listeners, now (the UI system calls this for a click; no
    /// checks are made here).
    void click();

    /// Interactable, and no CanvasGroup above switched off.
    [[nodiscard]] bool interactableInHierarchy() const;
    /// Held down by the pointer right now (the press began on it).
    [[nodiscard]] bool pressed() const { return pressed_; }
    void setPressed(bool on) { pressed_ = on; }
    /// Has the keyboard and controller focus (the UI system's navigator sets it); drawn with a ring.
    [[nodiscard]] bool focused() const { return focused_; }
    void setFocused(bool on) { focused_ = on; }
    /// The colour its image is multiplied by this frame.
    [[nodiscard]] Color tint() const;

private:
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
    bool focused_ = false;
};

}  // namespace engine::ui
