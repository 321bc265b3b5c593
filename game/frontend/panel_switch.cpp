/*
 * Swaps scene panels on a click; an object in both lists ends up shown.
 */
#include "game/frontend/panel_switch.h"

#include "game/frontend/menu_ui.h"

namespace game {

void PanelSwitch::Switch() {
    for (const auto& o : hide) menu_ui::setActive(o, false);
    for (const auto& o : show) menu_ui::setActive(o, true);
}

}  // namespace game
