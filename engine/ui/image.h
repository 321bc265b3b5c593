#pragma once
// Image: a filled rectangle (rounded if asked) in a colour, optionally textured, inside its
// RectTransform. It is what pointer presses hit: an image on top blocks the ones below it.
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine::ui {

class Image : public Component {
public:
    /// Multiplies the texture; alpha is the image's opacity.
    Color color{1.f, 1.f, 1.f, 1.f};
    /// A PNG under the content folder's textures/ ("ui/wheel.png"); empty draws the plain colour.
    std::string texture;
    /// Rounded corners, in layout units; half the smaller side gives a circle.
    float cornerRadius = 0.f;
    /// Whether pointer presses stop here (and reach the button on this object or above it).
    bool raycastTarget = true;
};

}  // namespace engine::ui
