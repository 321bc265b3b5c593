/*
 * Runs once per frame from `update`, turning navigation keys into focus moves or a click on the
 * focused button. `gather` first walks the active canvases to pick the group on top, then walks
 * that group's canvas to fill `found_` with the buttons a pointer could reach. `indexOf` and
 * `move` read that list, so they only make sense after a `gather` in the same update. `focus`
 * keeps `focused_` and the button's own focused flag in step.
 */
#include "engine/ui/focus.h"

#include <cmath>
#include <limits>

#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

// The last active, visible group in draw order: the one on top.
class TopGroup final : public UiVisitor {
public:
    bool visit(const UiNode& n) override {
        // Alpha multiplies down the tree, so everything below an invisible node is invisible too
        // and the subtree is skipped.
        if (n.alpha <= 0.f) return false;
        // Parents are visited before children and siblings in order, so a later match overwrites
        // an earlier one and a nested group wins over the group around it.
        if (auto* g = n.object->getComponent<FocusGroup>(); g && g->enabled()) top = g;
        return true;
    }
    FocusGroup* top = nullptr;
};

bool under(const SceneObject& o, const SceneObject& group) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p == &group) return true;
    return false;
}

}  // namespace

Button* FocusNavigator::focused() const { return focused_.get(); }

void FocusNavigator::focus(Button* b) {
    // The old flag is cleared before the new one is set, so focusing the same button again leaves
    // it focused.
    if (Button* old = focused_.get()) old->setFocused(false);
    focused_ = b;
    if (b) b->setFocused(true);
}

std::size_t FocusNavigator::gather(UiSystem& ui) {
    count_ = 0;
    group_ = nullptr;
    const glm::vec2 screen = screenSize();
    const auto& canvases = Canvas::active();
    for (const Canvas* c : canvases) {
        TopGroup v;
        walk(*c, screen, v);
        if (v.top) group_ = v.top;  // later canvases draw on top
    }
    if (!group_) return 0;
    class Buttons final : public UiVisitor {
    public:
        Buttons(FocusNavigator& nav, UiSystem& ui, const SceneObject& group) : nav_(nav), ui_(ui), group_(group) {}
        bool visit(const UiNode& n) override {
            if (n.alpha <= 0.f) return false;
            Button* b = n.object->getComponent<Button>();
            if (!b || !b->interactableInHierarchy() || !n.interactable || !under(*n.object, group_)) return true;
            const glm::vec2 at = n.rect.center();
            // Only the centre is tested: a button whose middle is covered is left out even if its
            // edges show.
            if (ui_.coveredBy(at) || ui_.hitTest(at).button != b) return true;  // another panel is over it
            // Buttons past `kMaxButtons` in tree order are dropped and cannot take focus.
            if (nav_.count_ < kMaxButtons) nav_.found_[nav_.count_++] = {b, at};
            return true;
        }

    private:
        FocusNavigator& nav_;
        UiSystem& ui_;
        const SceneObject& group_;
    };
    Canvas* groupCanvas = canvasOf(group_->object());
    if (!groupCanvas) return 0;
    Buttons v(*this, ui, group_->object());
    walk(*groupCanvas, screen, v);
    return count_;
}

// Returns `count_` when `b` is not in the list, which includes null.
std::size_t FocusNavigator::indexOf(const Button* b) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (found_[i].button == b) return i;
    return count_;
}

// Needs the focused button to be in `found_`, since `cur` is used as an index unchecked; `update`
// makes sure of it. `d` is a unit step in screen pixels, y down.
void FocusNavigator::move(glm::vec2 d) {
    const std::size_t cur = indexOf(focused_.get());
    const glm::vec2 from = found_[cur].centre;
    std::size_t best = count_;
    float bestScore = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < count_; ++i) {
        if (i == cur) continue;
        const glm::vec2 v = found_[i].centre - from;
        const float along = glm::dot(v, d);
        if (along <= 1.f) continue;
        // Nearest in the direction pressed; a button off to the side counts as further away.
        const float score = along + 2.f * std::abs(d.x * v.y - d.y * v.x);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best < count_) focus(found_[best].button);
}

void FocusNavigator::update(const Input& in, UiSystem& ui) {
    using GB = GamepadButton;
    const bool up = in.keyDown(Key::Up) || in.buttonDown(GB::DpadUp);
    const bool down = in.keyDown(Key::Down) || in.buttonDown(GB::DpadDown);
    const bool left = in.keyDown(Key::Left) || in.buttonDown(GB::DpadLeft);
    const bool right = in.keyDown(Key::Right) || in.buttonDown(GB::DpadRight);
    const bool tab = in.keyDown(Key::Tab);
    const bool press = in.keyDown(Key::Return) || in.buttonDown(GB::A);
    const bool any = up || down || left || right || tab || press;
    // While something is focused the list is rebuilt even without a key, so that focus is dropped
    // once its button is out of reach.
    if (!any && !focused_.get()) return;

    if (gather(ui) == 0) {
        focus(nullptr);
        return;
    }
    const std::size_t cur = indexOf(focused_.get());
    if (cur == count_) {
        // The focus left with its panel (or there was none): a key first shows where it is.
        Button* first = group_ && group_->first && indexOf(group_->first.get()) < count_ ? group_->first.get() : nullptr;
        focus(any ? (first ? first : found_[0].button) : nullptr);
        return;
    }
    if (press) {
        ui.clickFocused(*found_[cur].button);
        return;
    }
    // Tab wraps round: with three buttons, index 2 goes to 3 % 3 = 0.
    if (tab) focus(found_[(cur + 1) % count_].button);
    else if (up) move({0.f, -1.f});
    else if (down) move({0.f, 1.f});
    else if (left) move({-1.f, 0.f});
    else if (right) move({1.f, 0.f});
}

}  // namespace engine::ui
