#include "game/frontend/menu_ui.h"


namespace game::menu_ui {

void step(int& index, int count, int delta, const engine::Ref<engine::SceneObject>& prevBtn,
          const engine::Ref<engine::SceneObject>& nextBtn) {
    if (delta < 0) {
        if (index == count - 1) setActive(nextBtn, true);
        index += delta;
        if (index <= 0) {
            index = 0;
            setActive(prevBtn, false);
        }
    } else {
        if (index == 0) setActive(prevBtn, true);
        index += delta;
        if (index >= count - 1) {
            // An empty row (no trucks, no pages) stays on 0 rather than going to -1.
            index = count > 0 ? count - 1 : 0;
            setActive(nextBtn, false);
        }
    }
}

}  // namespace game::menu_ui
