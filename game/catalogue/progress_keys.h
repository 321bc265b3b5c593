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
/// The best result of a finished level, one key each per global level number n, the number
/// written after the prefix ("best_stars_0"): the most stars (1 to 3, by the share of the crates
/// loaded that were kept), and the shortest time to the drop-off in milliseconds. 0 (absent):
/// the level was never finished.
inline constexpr const char* kBestStarsPrefix = "best_stars_";
inline constexpr int kBestStarsDefault = 0;
inline constexpr const char* kBestTimePrefix = "best_time_ms_";
inline constexpr int kBestTimeDefault = 0;
/// Ownership keys are the truck template's object name; 1 means owned.
inline constexpr int kOwnershipDefault = 0;
inline constexpr int kOwned = 1;

}  // namespace game::keys
