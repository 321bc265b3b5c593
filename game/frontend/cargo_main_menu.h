#pragma once
// CargoMainMenu: the main menu's two halves. The showroom spawns every truck of the vehicle table at
// one spot, shows one at a time, buys trucks with coins and stores the chosen one; the level pages
// fill ten level buttons a page from the stored progress. The menu's buttons are bound to the
// handlers (PrevCar ... OnNextPage) in the scene, and so are the panels they open (PanelSwitch).
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "game/frontend/truck_card.h"

namespace vehicle {
class VehicleCamera;
class VehicleController;
}  // namespace vehicle

namespace game {

class LevelItem;
class VehicleTable;

class CargoMainMenu : public engine::Component {
public:
    // --- showroom ---
    /// The truck catalogue, in showroom order. Editor-set.
    engine::Ref<VehicleTable> m_VehicleTable;
    /// One spawned truck per catalogue entry, in catalogue order (null where a template could not
    /// be built, so the positions stay truck indices).
    std::vector<engine::Ref<vehicle::VehicleController>> _spawnedVehicles;
    /// Truck index of the truck on show; the start hook sets it to 0.
    int selectedIndex = 0;
    /// The showroom spot every truck is spawned at. Editor-set.
    engine::Ref<engine::SceneObject> spawnTransform;
    /// The showroom camera; the first vehicle camera of the scene when left empty.
    engine::Ref<vehicle::VehicleCamera> vehicleCamera;
    engine::Ref<engine::SceneObject> nextCarBtn;
    engine::Ref<engine::SceneObject> preCarBtn;

    // --- level pages ---
    /// The level buttons of one page, in display order (the scene has ten). Editor-set.
    std::vector<engine::Ref<LevelItem>> m_LevelItems;
    /// Number of level pages, from the level table at start.
    int m_PageCount = 0;
    /// Page on show, 0-based; editor-set and not stored.
    int m_startPage = 0;
    /// "Chapter N".
    engine::Ref<engine::ui::Text> m_CharacterTitle;
    engine::Ref<engine::SceneObject> nextPageBtn;
    engine::Ref<engine::SceneObject> prePageBtn;

    // --- shop ---
    engine::Ref<engine::ui::Text> m_totalCoin;
    /// Shown while the truck on show is not owned; m_vehicleCost shows its price.
    engine::Ref<engine::SceneObject> m_buyBtn;
    engine::Ref<engine::ui::Text> m_vehicleCost;
    /// Shown while the truck on show is owned.
    engine::Ref<engine::SceneObject> m_selectBtn;
    /// Price of each truck by its name (the template's object name, also its ownership key).
    std::map<std::string, int> m_vehiclePrices;
    /// The truck card: the name of the truck on show, and its figures against the others'
    /// (truck_card.h). Editor-set; either may be left empty.
    engine::Ref<engine::ui::Text> m_vehicleName;
    engine::Ref<engine::ui::Text> m_vehicleFigures;

    static constexpr int kVideoReward = 100;
    static constexpr const char* kNotEnoughMoney = "Your money is not enough!";

    void onStart() override;

    void CreateVehicles();
    void SpawnVehicle();
    void PrevCar();
    void NextCar();
    void OnSelectCar();
    /// The coin balance: "total_coin", 20 when never written.
    static int GetTotalCoin();
    void OnBuyCar();
    void OnVideoBtn();
    void OnVideoCallback(int add);
    void OnBtnRate();
    void OnBtnMoreGames();

    void OnEnterLevelSelect();
    void ShowPage();
    void OnPrePage();
    void OnNextPage();

    /// The truck on show, or null (no trucks, or its template could not be built).
    [[nodiscard]] vehicle::VehicleController* shownVehicle() const;
    /// Ownership key of truck `index`, empty when there is no such truck.
    [[nodiscard]] const std::string& vehicleName(int index) const;

private:
    [[nodiscard]] int vehicleCount() const { return static_cast<int>(_spawnedVehicles.size()); }
    void showCoins(int coins);

    void showCard();

    std::vector<std::string> names_;  // per truck index, kept even where the spawn failed
    std::vector<TruckFigures> figures_;  // of the trucks that spawned
};

}  // namespace game
