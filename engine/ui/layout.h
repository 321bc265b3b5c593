#pragma once
// The walk over a canvas's tree that layout, hit testing and drawing share: each active object is
// visited in draw order (parents before children, earlier siblings first, so later is on top) with
// its screen rectangle and the opacity and interactivity it inherits. No allocation.
// An object's Transform local scale scales its rectangle about the pivot, and its local rotation
// about Z turns it (a steering wheel), children included.
#include <glm/glm.hpp>

#include "engine/core/scene_object.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class Canvas;
class RectTransform;

struct UiNode {
    SceneObject* object = nullptr;
    /// Screen pixels, origin top left.
    Rect rect;
    /// Screen pixels per layout unit here (the canvas scale times local scales above and here).
    glm::vec2 scale{1.f};
    /// The rectangle's corners on screen, top left, top right, bottom right, bottom left as laid out
    /// (they differ from `rect`, their bounds, when the object or a parent is turned about Z).
    glm::vec2 corners[4];
    bool rotated = false;
    /// Inside the (possibly turned) rectangle.
    [[nodiscard]] bool contains(glm::vec2 p) const;
    /// Product of the CanvasGroup alphas at and above this object.
    float alpha = 1.f;
    /// No CanvasGroup at or above switched interaction off.
    bool interactable = true;
    /// No CanvasGroup at or above lets presses through.
    bool blocksRaycasts = true;
};

class UiVisitor {
public:
    virtual ~UiVisitor() = default;
    /// Answer false to skip the object's children.
    virtual bool visit(const UiNode& node) = 0;
};

/// Visits `canvas`'s object and the active objects below it, for a screen of `screen` pixels.
void walk(const Canvas& canvas, glm::vec2 screen, UiVisitor& visitor);

/// The layout rectangle of `rt` inside a parent rectangle, both in layout units with +y up.
struct LayoutBox {
    glm::vec2 min{0.f}, size{0.f};
};
[[nodiscard]] LayoutBox layoutIn(const RectTransform* rt, const LayoutBox& parent);

/// The current screen size in pixels (the window's, or 1280x720 headless).
[[nodiscard]] glm::vec2 screenSize();

}  // namespace engine::ui
