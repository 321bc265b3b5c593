#include "engine/ui/button.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace engine::ui {

void Button::click() {
    // A listener may add or remove listeners; run the set as it was when the click happened.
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
