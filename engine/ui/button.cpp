#include "engine/ui/button.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace engine::ui {

void Button::click() {
    // A handler or listener may change either list; run the sets as they were when the click happened.
    const auto calls = onClick;
    for (const ButtonCall& c : calls)
        if (Component* t = c.target.get(); t && c.call) c.call(*t);
    const auto listeners = listeners_;
    for (const auto& l : listeners) l();
}

bool Button::interactableInHierarchy() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        const CanvasGroup* g = o->getComponent<CanvasGroup>();
        if (g && g->enabled() && !g->interactable) return false;
    }
    return true;
}

Color Button::tint() const {
    if (!interactableInHierarchy()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

}  // namespace engine::ui
