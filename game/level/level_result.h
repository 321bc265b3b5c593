#pragma once
// The result of a finished level and the best one kept for it in the settings store (keys
// "best_stars_<n>" and "best_time_ms_<n>", game/catalogue/progress_keys.h). Stars go by the share
// of the loaded crates still on the bed at the drop-off: all of them three, half or more two, any
// fewer one. Each best is kept on its own: a slower run with more crates raises the stars and keeps
// the time.
#include <string>

namespace game {

struct LevelResult {
    int stars = 0;     ///< 1..3; 0: the level was never finished
    int timeMs = 0;    ///< the time to the drop-off; 0 when never finished
};

/// Stars for `kept` of `loaded` crates delivered (a finished level earns at least one).
[[nodiscard]] int starsFor(int kept, int loaded);
/// The best result stored for global level `level`.
[[nodiscard]] LevelResult bestResult(int level);
/// Keeps `run` as global level `level`'s best where it beats the stored one, and answers the best
/// now held. The writes go through the store as every write does: one that cannot be saved stays
/// in memory, is retried with the next write, and the player is told.
LevelResult recordResult(int level, const LevelResult& run);
/// "m:ss.t" for a time in milliseconds ("0:42.3").
[[nodiscard]] std::string formatTime(int ms);

}  // namespace game
