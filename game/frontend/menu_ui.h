#pragma once
// Small null-safe steps on editor-set references: a scene may leave any of the menu's buttons and
// labels out, and the menu then works without them.
#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace game::menu_ui {

inline void setActive(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (engine::SceneObject* p = o.get()) p->setActive(on);
}

inline void setText(const engine::Ref<engine::ui::Text>& t, std::string s) {
    if (engine::ui::Text* p = t.get()) p->text = std::move(s);
}

}  // namespace game::menu_ui
