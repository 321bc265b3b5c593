#pragma once
// UiSystem: the UI's part in the frame. At the pointer-events step it turns a press and release
// into a click on the topmost interactable button (or onMouseUp on a collider's object), for the
// pointer and for each further finger (buttons only: several can be held at once); at the
// late-frame step it advances tweens; at the draw step it runs the world's onGui pass into its Gui.
// One per engine; add it to the engine before the renderer.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/ref.h"
#include "engine/ui/focus.h"
#include "engine/ui/gui.h"
#include "engine/ui/tween.h"

namespace engine::ui {

class Button;

/// What a pointer press at a screen point lands on.
struct Hit {
    /// The topmost object that takes presses there (an image, a raycast-target text), or null.
    SceneObject* object = nullptr;
    /// The button that press belongs to (on that object or its nearest above), or null.
    Button* button = nullptr;
    /// The button is active, enabled and interactable, and no group above switched it off.
    bool interactable = false;
};

class UiSystem : public Module {
public:
    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The UI system of the current engine, or null.
    [[nodiscard]] static UiSystem* current();

    void pointerEvents() override;
    void lateFrame() override;
    void draw() override;
    void sceneLoaded() override;

    /// Runs the world's onGui pass once per frame (draw() calls it; the renderer may call it first).
    void runGui();
    [[nodiscard]] Gui& gui() { return gui_; }
    [[nodiscard]] Tweens& tweens() { return tweens_; }

    /// What a press at `screen` (pixels, top left) hits, across every active canvas, topmost first.
    [[nodiscard]] Hit hitTest(glm::vec2 screen) const;

    /// Finds the object whose collider is under a screen point (pixels, top left), or null. The
    /// renderer installs one that casts a ray from the main camera into the physics world.
    using ColliderPicker = std::function<SceneObject*(glm::vec2 screen)>;
    void setColliderPicker(ColliderPicker picker) { picker_ = std::move(picker); }

    /// Delivers a click to `button` at the next pointer-events step, as a pointer press and release
    /// at its centre would. Checks nothing: see engine::ui::tap for the checked form.
    void queueClick(Button& button);

    /// An overlay drawn over every canvas this frame (a platform dialog, a full-screen advert) covers
    /// `rect`: until the next frame's drawing, presses there reach no scene button or collider, and
    /// tap refuses the buttons under it. The overlay's own Gui buttons work as ever. `what` names it
    /// in tap's message and must outlive the frame. Four covers at most; more are ignored.
    void cover(const Rect& rect, const char* what);
    /// The overlay covering a screen point, or null.
    [[nodiscard]] const char* coveredBy(glm::vec2 screen) const;

    /// The keyboard and controller focus (engine/ui/focus.h).
    [[nodiscard]] FocusNavigator& navigator() { return navigator_; }
    /// Presses `button` now, as a click would (the navigator's Enter).
    void clickFocused(Button& button) { clickButton(button); }
    /// Where the pointer or finger holding `button` pressed it and where it is now (screen pixels),
    /// or nullopt when none holds it. An on-screen wheel or stick steers by this drag, whichever
    /// finger holds it.
    struct Hold {
        glm::vec2 pressPosition{0.f};
        glm::vec2 position{0.f};
    };
    [[nodiscard]] std::optional<Hold> holdOf(const Button& button) const;

    /// Called for every click, before the button's own listeners (the app plays the click sound).
    void setClickListener(std::function<void(Button&)> listener) { clickListener_ = std::move(listener); }

private:
    void press(glm::vec2 at);
    void release(glm::vec2 at);
    void pressTouch(int slot, glm::vec2 at);
    void releaseTouch(int slot, glm::vec2 at);
    /// Lets go of `b` unless the pointer or another finger still holds it.
    void letGo(Button& b);
    void clickButton(Button& b);
    static void mouseUp(SceneObject& object);

    Gui gui_;
    Tweens tweens_;
    FocusNavigator navigator_;
    ColliderPicker picker_;
    Ref<Button> pressedButton_;
    Ref<SceneObject> pressedCollider_;
    std::array<Ref<Button>, Input::kTouchSlots> touchButtons_{};  // what each further finger holds
    std::vector<Ref<Button>> queued_;
    std::function<void(Button&)> clickListener_;
    std::int64_t guiFrame_ = -1;
    struct Cover {
        Rect rect;
        const char* what = nullptr;
    };
    std::array<Cover, 4> covers_{};
    std::size_t coverCount_ = 0;
};

/// Clicks the button on `object` the way a pointer would: through the pointer-events step of the
/// next frame. Fails, saying why in `error`, when the object has no button, is hidden (inactive or
/// fully transparent), is off screen, is not interactable, or lies under something else that would
/// take the press (another button or image, or an overlay's cover).
bool tap(SceneObject& object, std::string* error);

}  // namespace engine::ui
