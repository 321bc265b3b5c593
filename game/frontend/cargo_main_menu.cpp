// The showroom and shop half of the main menu.
#include "game/frontend/cargo_main_menu.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/settings.h"
#include "game/ads/corvane_ads.h"
#include "game/catalogue/coins.h"
#include "game/catalogue/level_table.h"
#include "game/catalogue/progress_keys.h"
#include "game/catalogue/vehicle_table.h"
#include "game/frontend/menu_ui.h"
#include "game/services/bubble_info_ugui.h"
#include "game/services/store_view.h"
#include "game/sound/game_sounds.h"
#include "vehicle/vehicle.h"

namespace game {

namespace {

/// Adds to the stored balance and answers the new one.
int addCoins(int add) {
    // The balance is read from the store each time, not from the menu, so this also works after
    // the menu has gone.
    const int balance = coins::add(CargoMainMenu::GetTotalCoin(), add);
    engine::settings().setInt(keys::kTotalCoin, balance);
    sounds::coinsAdded();
    return balance;
}

}  // namespace

void CargoMainMenu::onStart() {
    m_PageCount = LevelTable::GetPageCount();
    if (!vehicleCamera) vehicleCamera = engine::world().findComponent<vehicle::VehicleCamera>();
    // Set before CreateVehicles, which ends by showing the truck at this index. The first truck
    // has none before it, so its back button starts hidden.
    selectedIndex = 0;
    menu_ui::setActive(preCarBtn, false);
    menu_ui::setActive(prePageBtn, false);
    showCoins(GetTotalCoin());
    CreateVehicles();
}

void CargoMainMenu::CreateVehicles() {
    const VehicleTable* table = m_VehicleTable.get();
    // Without a spawn spot the trucks stand at the origin, unrotated.
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    if (const engine::SceneObject* spot = spawnTransform.get()) {
        position = spot->transform().position();
        rotation = spot->transform().rotation();
    }
    if (table) {
        for (std::size_t i = 0; i < table->vehicleInfoItems.size(); ++i) {
            const VehicleInfoItem& item = table->vehicleInfoItems[i];
            vehicle::VehicleController* v = vehicle::spawn(item.prefab, position, rotation, vehicle::SpawnFlags::parked());
            const std::string& name = item.prefab.rootName;
            if (v) {
                // All trucks share one spot, so each starts hidden until SpawnVehicle turns one
                // on.
                v->object().setActive(false);
                v->object().setName(name);
                figures_.push_back(figuresOf(*v, name));
            }
            // A failed spawn is added as null, so that this list and names_ keep the table's
            // indices. figures_ skips it and must not be indexed by truck.
            _spawnedVehicles.emplace_back(v);
            names_.push_back(name);
            // Prices and ownership are keyed by name, so two entries with the same root name would
            // share both, and the later price would stand.
            m_vehiclePrices[name] = item.price;
            // The first truck is every player's; written again on each visit.
            if (i == 0) engine::settings().setInt(name, keys::kOwned);
        }
    }
    if (_spawnedVehicles.empty()) engine::logError("CargoMainMenu: the vehicle table lists no trucks to show");
    // Called for an empty table as well, since it then hides the truck buttons.
    SpawnVehicle();
    if (vehicle::VehicleCamera* cam = vehicleCamera.get())
        if (auto* mode = cam->object().getComponent<vehicle::CarSelectionCamera>()) mode->setEnabled(true);
}

// Creates nothing: it brings the visible truck, the player vehicle, the card and the buttons into
// line with selectedIndex, so it has to run after each change of that index.
void CargoMainMenu::SpawnVehicle() {
    if (_spawnedVehicles.empty()) {
        // Nothing to buy or choose.
        menu_ui::setActive(m_selectBtn, false);
        menu_ui::setActive(m_buyBtn, false);
        menu_ui::setActive(preCarBtn, false);
        menu_ui::setActive(nextCarBtn, false);
        return;
    }
    // Hiding every truck first means the previous index need not be known.
    for (const auto& v : _spawnedVehicles)
        if (v) v->object().setActive(false);
    vehicle::VehicleController* shown = shownVehicle();
    if (shown) shown->object().setActive(true);
    vehicle::setPlayerVehicle(shown);
    showCard();
    const std::string& name = vehicleName(selectedIndex);
    // Only the exact value kOwned counts as owned; a key never written reads as not owned.
    if (engine::settings().getInt(name, keys::kOwnershipDefault) == keys::kOwned) {
        menu_ui::setActive(m_selectBtn, true);
        menu_ui::setActive(m_buyBtn, false);
    } else {
        menu_ui::setActive(m_selectBtn, false);
        menu_ui::setActive(m_buyBtn, true);
        menu_ui::setText(m_vehicleCost, std::to_string(m_vehiclePrices[name]));
    }
}

void CargoMainMenu::PrevCar() {
    // The index moves first, so that SpawnVehicle shows the new truck.
    menu_ui::step(selectedIndex, vehicleCount(), -1, preCarBtn, nextCarBtn);
    SpawnVehicle();
}

void CargoMainMenu::NextCar() {
    menu_ui::step(selectedIndex, vehicleCount(), +1, preCarBtn, nextCarBtn);
    SpawnVehicle();
}

// Only the position is stored, so the level's vehicle table must list the trucks in the same
// order.
void CargoMainMenu::OnSelectCar() { engine::settings().setInt(keys::kVehicleSelect, selectedIndex); }

int CargoMainMenu::GetTotalCoin() { return engine::settings().getInt(keys::kTotalCoin, keys::kTotalCoinDefault); }

// Whether the truck is already owned is not asked here: SpawnVehicle offers the buy button only
// for one that is not.
void CargoMainMenu::OnBuyCar() {
    if (_spawnedVehicles.empty()) return;
    const int balance = GetTotalCoin();
    const std::string& name = vehicleName(selectedIndex);
    const int price = m_vehiclePrices[name];
    // An exact balance is enough: 100 coins buy a truck priced 100 and leave 0.
    if (balance < price) {
        BubbleInfoUGUI::s_ShowText(kNotEnoughMoney);
        return;
    }
    const int left = coins::spend(balance, price);
    showCoins(left);
    engine::settings().setInt(keys::kTotalCoin, left);
    // Buying does not choose the truck; the stored selection changes only in OnSelectCar.
    engine::settings().setInt(name, keys::kOwned);
    menu_ui::setActive(m_buyBtn, false);
    menu_ui::setActive(m_selectBtn, true);
}

void CargoMainMenu::OnVideoBtn() {
    // The reward arrives when the advert closes, which can be after this menu has gone: the coins
    // are granted then all the same, and shown only if the menu is still there.
    engine::Ref<CargoMainMenu> self(this);
    // The callback captures the reference, not the bare pointer, so it can tell whether the menu
    // still exists when the advert ends.
    CorvaneAds::s_ShowRewardVideo([self](bool earned) {
        if (!earned) return;
        if (CargoMainMenu* menu = self.get())
            menu->OnVideoCallback(kVideoReward);
        else
            (void)addCoins(kVideoReward);
    });
}

void CargoMainMenu::OnVideoCallback(int add) { showCoins(addCoins(add)); }

void CargoMainMenu::OnBtnRate() { StoreView::RateGame(); }

void CargoMainMenu::OnBtnMoreGames() { StoreView::MoreGame(); }

vehicle::VehicleController* CargoMainMenu::shownVehicle() const {
    if (selectedIndex < 0 || selectedIndex >= vehicleCount()) return nullptr;
    return _spawnedVehicles[static_cast<std::size_t>(selectedIndex)].get();
}

// Returns a reference, so an index out of range needs a string that outlives the call, hence the
// static one.
const std::string& CargoMainMenu::vehicleName(int index) const {
    static const std::string none;
    if (index < 0 || index >= static_cast<int>(names_.size())) return none;
    return names_[static_cast<std::size_t>(index)];
}

void CargoMainMenu::showCard() {
    const vehicle::VehicleController* shown = shownVehicle();
    menu_ui::setText(m_vehicleName, vehicleName(selectedIndex));
    // The name appears even for a truck that could not be built, but its figures are then blank.
    // figures_ includes the shown truck itself.
    menu_ui::setText(m_vehicleFigures, shown ? describe(figuresOf(*shown, vehicleName(selectedIndex)), figures_) : "");
}

void CargoMainMenu::showCoins(int coins) { menu_ui::setText(m_totalCoin, std::to_string(coins)); }

}  // namespace game
