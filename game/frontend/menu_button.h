#pragma once
// MenuButton: what one of the main menu's buttons does, set in the scene. On a click of the Button
// on its object it hides the `hide` objects, shows the `show` objects (the panels it leaves and
// opens), then runs its `actions` on the menu, in order.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

class CargoMainMenu;

/// The menu's button handlers, by their names in scene files.
enum class MenuAction : int {
    PrevCar,
    NextCar,
    OnSelectCar,
    OnBuyCar,
    OnVideoBtn,
    OnBtnRate,
    OnBtnMoreGames,
    OnEnterLevelSelect,
    OnPrePage,
    OnNextPage,
};

class MenuButton : public engine::Component {
public:
    engine::Ref<CargoMainMenu> menu;
    std::vector<MenuAction> actions;
    std::vector<engine::Ref<engine::SceneObject>> show;
    std::vector<engine::Ref<engine::SceneObject>> hide;

    void onCreate() override;
    /// What a click does (called by the button's listener).
    void press();
};

}  // namespace game
