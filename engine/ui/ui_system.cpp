/*
 * Turns input into clicks, and runs tweens and the Gui pass at their steps of the frame. A press
 * is offered to overlays first, then to the canvases from the top down, and last to colliders in
 * the scene; what it lands on is remembered until the release. A click needs the release to land
 * on the same target. Pointer, fingers, queued taps and the navigator all reach a button through
 * one click method. Holds are kept as Refs, since a button may be destroyed while pressed.
 */
#include "engine/ui/ui_system.h"

#include <cstdio>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ui {

namespace {

// Finds the last (topmost) object in draw order that takes a press at a point.
class HitVisitor final : public UiVisitor {
public:
    explicit HitVisitor(glm::vec2 at) : at_(at) {}
    // Nodes come in draw order, so each later match replaces the one before and the last left is
    // the topmost. It answers true even on a miss, because a child may reach outside its parent's
    // rectangle.
    bool visit(const UiNode& n) override {
        if (!n.blocksRaycasts) return true;  // a group letting presses through covers its subtree
        if (takesPresses(*n.object) && n.contains(at_)) top_ = n;
        return true;
    }
    [[nodiscard]] const UiNode* top() const { return top_.object ? &top_ : nullptr; }

private:
    // Disabled components don't count. A Button takes presses by itself, without an image.
    static bool takesPresses(const SceneObject& o) {
        for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (const auto* im = dynamic_cast<const Image*>(c.get()); im && im->raycastTarget) return true;
            if (const auto* tx = dynamic_cast<const Text*>(c.get()); tx && tx->raycastTarget) return true;
            if (dynamic_cast<const Button*>(c.get())) return true;
        }
        return false;
    }
    glm::vec2 at_;
    UiNode top_;
};

// Passes over disabled buttons and goes on up. The canvas's own object is still checked before the
// climb stops there.
Button* buttonAtOrAbove(SceneObject* o) {
    for (; o; o = o->parent()) {
        if (auto* b = o->getComponent<Button>(); b && b->enabled()) return b;
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}

std::string describe(glm::vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}

}  // namespace

// Room for eight queued clicks before the vector has to grow.
UiSystem::UiSystem() : Module(ModulePhase::Ui) { queued_.reserve(8); }
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::current() {
    Engine* e = Engine::tryCurrent();
    return e ? e->module<UiSystem>() : nullptr;
}

// Goes through the active canvases from last to first and stops at the first that takes the press.
// An image with no button still ends the search, with a null button, so it shields the canvases
// behind it.
Hit UiSystem::hitTest(glm::vec2 screen) const {
    const auto& canvases = Canvas::active();
    const glm::vec2 size = screenSize();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        HitVisitor v(screen);
        walk(**it, size, v);
        if (const UiNode* n = v.top()) {
            Hit h;
            h.object = n->object;
            h.button = buttonAtOrAbove(n->object);
            h.interactable = h.button && h.button->interactableInHierarchy();
            return h;
        }
    }
    return {};
}

void UiSystem::queueClick(Button& button) { queued_.emplace_back(&button); }

void UiSystem::cover(const Rect& rect, const char* what) {
    if (coverCount_ < covers_.size()) covers_[coverCount_++] = {rect, what};
}

// Where covers overlap, the one added first is named.
const char* UiSystem::coveredBy(glm::vec2 screen) const {
    for (std::size_t i = 0; i < coverCount_; ++i)
        if (covers_[i].rect.contains(screen)) return covers_[i].what;
    return nullptr;
}

// Queued clicks come first, then the navigator, the pointer and the fingers. Press is handled
// before release, so a quick tap with both in one frame still clicks.
void UiSystem::pointerEvents() {
    if (!queued_.empty()) {
        // Indexing with a fresh size each round survives the vector growing, and a tap queued by a
        // listener is delivered in this same pass.
        for (std::size_t i = 0; i < queued_.size(); ++i) {  // a listener may queue another tap
            Button* b = queued_[i].get();
            // Checked again here, as the button may have been destroyed or switched off since it
            // was queued.
            if (b && b->interactableInHierarchy()) clickButton(*b);
        }
        queued_.clear();
    }
    const Input& in = Engine::current().input();
    navigator_.update(in, *this);
    if (in.pointerPressed()) press(in.pressPosition());
    if (in.pointerReleased()) release(in.pointerPosition());
    for (int slot = 0; slot < Input::kTouchSlots; ++slot) {
        const Input::Touch& t = in.touch(slot);
        if (t.pressed) pressTouch(slot, t.pressPosition);
        if (t.released) releaseTouch(slot, t.position);
    }
}

// The caller must clear its own hold first, or the button would still count as held. With two
// fingers on one button, lifting the first leaves it pressed.
void UiSystem::letGo(Button& b) {
    bool held = pressedButton_.get() == &b;
    for (const auto& t : touchButtons_) held = held || t.get() == &b;
    if (!held) b.setPressed(false);
}

void UiSystem::pressTouch(int slot, glm::vec2 at) {
    Ref<Button>& mine = touchButtons_[static_cast<std::size_t>(slot)];
    // A hold left over in this slot is let go without a click before the new press is taken.
    if (Button* old = mine.get()) {
        mine.reset();
        letGo(*old);
    }
    if (coveredBy(at)) return;
    const Hit h = hitTest(at);
    if (h.interactable) {
        mine = h.button;
        h.button->setPressed(true);
    }
}

// Clicks only if the finger lifts over the button it pressed and that button is still
// interactable; sliding off cancels. The hold is cleared before the click, so listeners see the
// button released.
void UiSystem::releaseTouch(int slot, glm::vec2 at) {
    Ref<Button>& mine = touchButtons_[static_cast<std::size_t>(slot)];
    Button* b = mine.get();
    if (!b) return;
    mine.reset();
    letGo(*b);
    if (coveredBy(at)) return;  // an overlay came up while the finger was down: the press is lost
    const Hit h = hitTest(at);
    if (h.button == b && h.interactable) clickButton(*b);
}

// The pointer is asked before the fingers, so its drag is the one reported when both hold the
// button.
std::optional<UiSystem::Hold> UiSystem::holdOf(const Button& button) const {
    const Input& in = Engine::current().input();
    if (pressedButton_.get() == &button) return Hold{in.pressPosition(), in.pointerPosition()};
    for (int slot = 0; slot < Input::kTouchSlots; ++slot) {
        const Input::Touch& t = in.touch(slot);
        if (touchButtons_[static_cast<std::size_t>(slot)].get() == &button) return Hold{t.pressPosition, t.position};
    }
    return std::nullopt;
}

// Leaves at most one of the pressed button and the pressed collider set. A button that isn't
// interactable still uses up the press, so nothing behind it reacts.
void UiSystem::press(glm::vec2 at) {
    if (Button* old = pressedButton_.get()) {
        pressedButton_.reset();
        letGo(*old);
    }
    pressedCollider_.reset();
    if (coveredBy(at)) return;  // the overlay on top has it
    const Hit h = hitTest(at);
    if (h.object) {  // the UI is in front of the scene: it takes the press
        if (h.interactable) {
            pressedButton_ = h.button;
            h.button->setPressed(true);
        }
        return;
    }
    if (picker_) pressedCollider_ = picker_(at);
}

void UiSystem::release(glm::vec2 at) {
    if (coveredBy(at)) {  // an overlay came up while the press was held: the press is lost
        if (Button* b = pressedButton_.get()) {
            pressedButton_.reset();
            letGo(*b);
        }
        pressedCollider_.reset();
        return;
    }
    if (Button* b = pressedButton_.get()) {
        pressedButton_.reset();
        letGo(*b);
        const Hit h = hitTest(at);
        if (h.button == b && h.interactable) clickButton(*b);
    }
    if (SceneObject* o = pressedCollider_.get()) {
        pressedCollider_.reset();
        // The release must find no UI on top and pick the same object again, so dragging off a
        // collider cancels.
        if (picker_ && !hitTest(at).object && picker_(at) == o) mouseUp(*o);
    }
}

// The single path for every click, which is why the listener hears them all.
void UiSystem::clickButton(Button& b) {
    if (clickListener_) clickListener_(b);
    b.click();
}

void UiSystem::mouseUp(SceneObject& object) {
    // Index loop: a hook may add components; they are not part of this event.
    const std::size_t n = object.components().size();
    // The second bound covers a hook that removes components. The state of each is read just
    // before its call, since an earlier hook may have disabled or destroyed it.
    for (std::size_t i = 0; i < n && i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        if (c->hasHook(Hook::MouseUp) && c->isActiveAndEnabled() && !c->dying()) c->onMouseUp();
    }
}

void UiSystem::lateFrame() {
    const Clock& c = Engine::current().clock();
    tweens_.advance(c.deltaTime, c.unscaledDeltaTime);
}

void UiSystem::draw() { runGui(); }

void UiSystem::runGui() {
    Engine& e = Engine::current();
    if (guiFrame_ == e.clock().frameCount) return;
    // Set before the pass, so a second call in this frame returns at once. It starts at -1, so
    // frame 0 runs too.
    guiFrame_ = e.clock().frameCount;
    // Cleared here and not at the pointer step, so covers made while drawing still stand for the
    // next frame's presses.
    coverCount_ = 0;  // overlays cover again as they draw this frame
    const Input& in = e.input();
    gui_.begin(in.pointerPosition(), in.pressPosition(), in.pointerReleased());
    e.world().runGui(gui_);
}

// Forgets focus and holds, so a release after the load can't click something pressed before it.
void UiSystem::sceneLoaded() {
    navigator_.focus(nullptr);
    pressedButton_.reset();
    pressedCollider_.reset();
    for (auto& t : touchButtons_) t.reset();
}

// Returns at the first check that fails, with the reason in `error` if that isn't null. Success
// means the click is queued, not yet delivered.
bool tap(SceneObject& object, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "tap: '" + object.path() + "' " + why;
        return false;
    };
    UiSystem* ui = UiSystem::current();
    if (!ui) return fail("cannot be tapped: no UI system is running");
    Button* b = object.getComponent<Button>();
    if (!b) return fail("has no Button");
    if (!object.activeInHierarchy()) return fail("is hidden (it or a parent is inactive)");
    if (!canvasOf(object)) return fail("is not under a Canvas");
    // Multiplies the alphas of enabled groups up to the root, so a single 0 anywhere above hides
    // the button.
    float alpha = 1.f;
    for (const SceneObject* o = &object; o; o = o->parent())
        if (const auto* g = o->getComponent<CanvasGroup>(); g && g->enabled()) alpha *= g->alpha;
    if (alpha <= 0.f) return fail("is hidden (its CanvasGroup alpha is 0)");
    if (!b->interactableInHierarchy()) return fail("is not interactable");
    const RectTransform* rt = object.getComponent<RectTransform>();
    // Without a RectTransform the object counts as filling the screen: at 1280x720 its centre is
    // (640, 360).
    const Rect r = rt ? rt->screenRect() : Rect{0.f, 0.f, screenSize().x, screenSize().y};
    const glm::vec2 at = r.center();
    const glm::vec2 screen = screenSize();
    // The far edges are outside, as in Rect::contains: x = 1280 on a 1280-wide screen is off
    // screen.
    if (at.x < 0 || at.y < 0 || at.x >= screen.x || at.y >= screen.y)
        return fail("is off screen (its centre is at " + describe(at) + ")");
    if (const char* overlay = ui->coveredBy(at)) return fail("is covered by " + std::string(overlay) + " at " + describe(at));
    const Hit h = ui->hitTest(at);
    // Compares buttons, not objects: a label or image below the button may take the press and
    // still belong to it.
    if (h.button != b) {
        if (!h.object) return fail("takes no press at its centre " + describe(at) + " (no image there)");
        return fail("is covered by '" + h.object->path() + "' at " + describe(at));
    }
    ui->queueClick(*b);
    return true;
}

}  // namespace engine::ui
