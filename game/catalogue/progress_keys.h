#pragma once
// Every key the game keeps in the settings store, with the default every reader uses.
// All values are 32-bit integers.

namespace game::keys {

/// The player's coins.
inline constexpr const char* kTotalCoin = "total_coin";
inline constexpr int kTotalCoinDefault = 20;
/// Truck index of the truck to drive.
inline constexpr const char* kVehicleSelect = "vehicle_select";
inline constexpr int kVehicleSelectDefault = 0;
/// Global level number of the level being played.
inline constexpr const char* kLevelSelect = "level_select";
inline constexpr int kLevelSelectDefault = 0;
/// Highest global level number the player may play.
inline constexpr const char* kLevelPass = "level_pass";
inline constexpr int kLevelPassDefault = 0;
/// Edition marker of the ad service: non-zero marks the paid edition.
inline constexpr const char* kIsPaidVersion = "isPaidVersion";
inline constexpr int kIsPaidVersionDefault = 0;
/// Ownership keys are the truck template's object name; 1 means owned.
inline constexpr int kOwnershipDefault = 0;
inline constexpr int kOwned = 1;

}  // namespace game::keys
