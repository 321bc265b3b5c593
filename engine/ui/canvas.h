#pragma once
// Canvas: the root of a UI tree. Its rectangle is the whole screen; its layout is authored at a
// reference resolution and scaled to the window, so a panel keeps its place and proportions at any
// window size. Several canvases draw in sortOrder (higher on top), then in the order they appeared.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine::ui {

class Canvas : public Component {
public:
    /// Layout units: the canvas is this many units across at the reference screen size.
    glm::vec2 referenceResolution{1280.f, 720.f};
    /// 0 scales with the window width, 1 with its height, in between blends the two (logarithmically).
    float matchWidthOrHeight = 0.5f;
    /// Higher draws on top and is hit first.
    int sortOrder = 0;

    /// Screen pixels per layout unit for a screen of this size.
    [[nodiscard]] float scaleFactor(glm::vec2 screen) const;
    /// Screen pixels per layout unit for the current screen (engine::os).
    [[nodiscard]] float scaleFactor() const;

    /// Active canvases, bottom first (sortOrder, then activation order). No allocation.
    [[nodiscard]] static const std::vector<Canvas*>& active();

    void onEnable() override;
    void onDisable() override;

private:
    static void sort();
    unsigned long long sequence_ = 0;
};

}  // namespace engine::ui
