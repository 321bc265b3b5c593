#pragma once
// PanelSwitch: which panels a menu button closes and opens, set in the scene. Bound to a Button's
// clicks like any handler ({"component": ..., "type": "PanelSwitch", "handler": "Switch"}), it hides
// the `hide` objects, then shows the `show` objects.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

class PanelSwitch : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> show;
    std::vector<engine::Ref<engine::SceneObject>> hide;

    void Switch();
};

}  // namespace game
