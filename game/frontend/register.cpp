/*
 * Ties scene data to the front end's component classes: each type is added under a string name
 * with its settable fields and its click handlers. Those strings are the contract with the scene
 * files, so changing one breaks the scenes that use it, while the C++ member behind it can be
 * renamed freely. Per-frame hooks and constants are not listed, so a scene cannot set or bind them
 * through these entries.
 */
#include "game/frontend/register.h"

#include "engine/content/registry.h"
#include "game/catalogue/vehicle_table.h"
#include "game/frontend/cargo_main_menu.h"
#include "game/frontend/level_item.h"
#include "game/frontend/quit_confirm.h"
#include "game/frontend/panel_switch.h"
#include "vehicle/vehicle_camera.h"

namespace game {

void registerFrontendComponents(engine::ComponentRegistry& r) {
    r.add<CargoMainMenu>("CargoMainMenu", [](engine::FieldList<CargoMainMenu>& f) {
        f.field("m_VehicleTable", &CargoMainMenu::m_VehicleTable);
        f.field("selectedIndex", &CargoMainMenu::selectedIndex);
        f.field("spawnTransform", &CargoMainMenu::spawnTransform);
        f.field("vehicleCamera", &CargoMainMenu::vehicleCamera);
        f.field("nextCarBtn", &CargoMainMenu::nextCarBtn);
        f.field("preCarBtn", &CargoMainMenu::preCarBtn);
        f.field("m_LevelItems", &CargoMainMenu::m_LevelItems);
        f.field("m_PageCount", &CargoMainMenu::m_PageCount);
        f.field("m_startPage", &CargoMainMenu::m_startPage);
        f.field("m_CharacterTitle", &CargoMainMenu::m_CharacterTitle);
        f.field("nextPageBtn", &CargoMainMenu::nextPageBtn);
        f.field("prePageBtn", &CargoMainMenu::prePageBtn);
        f.field("m_totalCoin", &CargoMainMenu::m_totalCoin);
        f.field("m_buyBtn", &CargoMainMenu::m_buyBtn);
        f.field("m_vehicleCost", &CargoMainMenu::m_vehicleCost);
        f.field("m_selectBtn", &CargoMainMenu::m_selectBtn);
        f.field("m_vehicleName", &CargoMainMenu::m_vehicleName);
        f.field("m_vehicleFigures", &CargoMainMenu::m_vehicleFigures);
        // These ten names match the MenuAction values in menu_button.h, which reach the same
        // methods through MenuButton's switch. A new menu action that both routes should offer has
        // to be added in each place.
        f.handler("PrevCar", &CargoMainMenu::PrevCar);
        f.handler("NextCar", &CargoMainMenu::NextCar);
        f.handler("OnSelectCar", &CargoMainMenu::OnSelectCar);
        f.handler("OnBuyCar", &CargoMainMenu::OnBuyCar);
        f.handler("OnVideoBtn", &CargoMainMenu::OnVideoBtn);
        f.handler("OnBtnRate", &CargoMainMenu::OnBtnRate);
        f.handler("OnBtnMoreGames", &CargoMainMenu::OnBtnMoreGames);
        f.handler("OnEnterLevelSelect", &CargoMainMenu::OnEnterLevelSelect);
        f.handler("OnPrePage", &CargoMainMenu::OnPrePage);
        f.handler("OnNextPage", &CargoMainMenu::OnNextPage);
    });
    r.add<QuitConfirm>("QuitConfirm", [](engine::FieldList<QuitConfirm>& f) {
        f.field("panel", &QuitConfirm::panel);
        f.handler("OnQuitBtn", &QuitConfirm::OnQuitBtn);
        f.handler("OnStayBtn", &QuitConfirm::OnStayBtn);
    });
    r.add<LevelItem>("LevelItem", [](engine::FieldList<LevelItem>& f) {
        // The scene's lv and isLock hold until SetLevel overwrites them, and OnClickLevel goes by
        // whatever they hold at the click.
        f.field("lv", &LevelItem::lv);
        f.field("levelName", &LevelItem::levelName);
        f.field("lockImage", &LevelItem::lockImage);
        f.field("loadingPanel", &LevelItem::loadingPanel);
        f.field("isLock", &LevelItem::isLock);
        f.field("stars", &LevelItem::stars);
        // The click entry takes no arguments; LoadLevel needs a scene name, so OnClickLevel looks
        // it up and starts the routine itself.
        f.handler("OnClickLevel", &LevelItem::OnClickLevel);
    });
    r.add<PanelSwitch>("PanelSwitch", [](engine::FieldList<PanelSwitch>& f) {
        f.field("show", &PanelSwitch::show);
        f.field("hide", &PanelSwitch::hide);
        f.handler("Switch", &PanelSwitch::Switch);
    });
}

}  // namespace game
