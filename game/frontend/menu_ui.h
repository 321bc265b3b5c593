#pragma once
// Small steps shared by the menu's components. Every editor-set reference may be left out by a
// scene; the menu then works without that button or label.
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

/// One step along a row of `count` (trucks, pages) by `delta` (+1 next, -1 previous), clamped to the
/// row: the button of the end being left reappears, the one of the end arrived at goes.
void step(int& index, int count, int delta, const engine::Ref<engine::SceneObject>& prevBtn,
          const engine::Ref<engine::SceneObject>& nextBtn);

}  // namespace game::menu_ui
