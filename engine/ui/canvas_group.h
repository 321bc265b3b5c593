#pragma once
// CanvasGroup: opacity and interactivity for an object and everything under it. Nested groups
// multiply their alphas; any group switched non-interactable disables the buttons below it.
#include "engine/core/component.h"

namespace engine::ui {

class CanvasGroup : public Component {
public:
    /// 0 transparent .. 1 opaque.
    float alpha = 1.f;
    bool interactable = true;
    /// False lets presses pass through the whole group (a fading overlay that must not catch taps).
    bool blocksRaycasts = true;
};

}  // namespace engine::ui
