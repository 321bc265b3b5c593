#pragma once
// RectTransform: where a UI object sits inside its parent's rectangle. Anchors and pivot are
// fractions of the parent rectangle, (0, 0) its bottom left and (1, 1) its top right; the anchored
// position and size delta are in the canvas's layout units (1280x720 reference), +y up.
//   size     = (anchorMax - anchorMin) * parentSize + sizeDelta
//   pivotAt  = lerp(parentMin + anchorMin * parentSize, parentMin + anchorMax * parentSize, pivot)
//              + anchoredPosition
// The object's Transform local scale scales the rectangle (and its children) about the pivot.
// An object under a canvas with no RectTransform fills its parent.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class Canvas;

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.f, 0.f};
    glm::vec2 sizeDelta{100.f, 100.f};

    /// Sets anchors so the rectangle stretches over the whole parent, with no offsets.
    void stretch();

    /// This rectangle on the current screen, in pixels from the top left. Walks up to the canvas:
    /// cost grows with the depth of the UI tree. An empty rect when no canvas is above.
    [[nodiscard]] Rect screenRect() const;
    /// The size of this rectangle in layout units.
    [[nodiscard]] glm::vec2 size() const;
};

/// The canvas at or above `object`, or null.
[[nodiscard]] Canvas* canvasOf(const SceneObject& object);

}  // namespace engine::ui
