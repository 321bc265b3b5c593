#pragma once
// Everything of the UI that game code uses, in one include.
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/focus.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_system.h"

namespace engine {
class ComponentRegistry;
}

namespace engine::ui {
/// Registers Canvas, RectTransform, Text, Image, Button, FocusGroup and CanvasGroup with their scene-file fields.
void registerComponents(ComponentRegistry& registry);
}  // namespace engine::ui
