/*
 * Turns one click into a panel switch followed by calls on the main menu. onCreate hooks press to
 * the button's click; press does the panels first and needs no menu for them, then dispatches the
 * listed actions.
 */
#include "game/frontend/menu_button.h"

#include "engine/core/log.h"
#include "game/frontend/cargo_main_menu.h"
#include "game/frontend/menu_ui.h"

namespace game {

void MenuButton::onCreate() { menu_ui::onClick(*this, &MenuButton::press); }

void MenuButton::press() {
    // An object named in both lists ends up shown.
    for (const auto& o : hide) menu_ui::setActive(o, false);
    for (const auto& o : show) menu_ui::setActive(o, true);
    CargoMainMenu* m = menu.get();
    // Only a button with actions needs a menu, so one that just switches panels returns here
    // without an error.
    if (!m) {
        if (!actions.empty()) engine::logError("MenuButton: " + object().path() + " has actions but no menu");
        return;
    }
    for (MenuAction a : actions) {
        switch (a) {
            case MenuAction::PrevCar: m->PrevCar(); break;
            case MenuAction::NextCar: m->NextCar(); break;
            case MenuAction::OnSelectCar: m->OnSelectCar(); break;
            case MenuAction::OnBuyCar: m->OnBuyCar(); break;
            case MenuAction::OnVideoBtn: m->OnVideoBtn(); break;
            case MenuAction::OnBtnRate: m->OnBtnRate(); break;
            case MenuAction::OnBtnMoreGames: m->OnBtnMoreGames(); break;
            case MenuAction::OnEnterLevelSelect: m->OnEnterLevelSelect(); break;
            case MenuAction::OnPrePage: m->OnPrePage(); break;
            case MenuAction::OnNextPage: m->OnNextPage(); break;
        }
    }
}

}  // namespace game
