/*
 * Rates a delivery in stars, formats times, and keeps each level's best stars and best time under
 * separate settings keys, with recordResult building on what bestResult reads.
 */
#include "game/level/level_result.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/store/settings.h"
#include "game/catalogue/progress_keys.h"

namespace game {

namespace {
std::string key(const char* prefix, int level) { return prefix + std::to_string(level); }
}  // namespace

int starsFor(int kept, int loaded) {
    if (loaded > 0 && kept >= loaded) return 3;
    // Doubling kept avoids a rounded half: 3 of 5 gives 6 and two stars, 2 of 5 gives 4 and one.
    if (loaded > 0 && kept * 2 >= loaded) return 2;
    return 1;
}

LevelResult bestResult(int level) {
    const engine::Settings& store = engine::settings();
    return {store.getInt(key(keys::kBestStarsPrefix, level), keys::kBestStarsDefault),
            store.getInt(key(keys::kBestTimePrefix, level), keys::kBestTimeDefault)};
}

LevelResult recordResult(int level, const LevelResult& run) {
    engine::Settings& store = engine::settings();
    LevelResult best = bestResult(level);
    if (run.stars > best.stars) {
        best.stars = run.stars;
        store.setInt(key(keys::kBestStarsPrefix, level), best.stars);
    }
    // A run time of 0 or less is ignored, while a stored one counts as no time yet.
    if (run.timeMs > 0 && (best.timeMs <= 0 || run.timeMs < best.timeMs)) {
        best.timeMs = run.timeMs;
        store.setInt(key(keys::kBestTimePrefix, level), best.timeMs);
    }
    return best;
}

std::string formatTime(int ms) {
    if (ms < 0) ms = 0;
    // Rounding before the split lets a carry reach the minutes: 59960 ms becomes 600 tenths, shown
    // as 1:00.0.
    const int tenths = (ms + 50) / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return buf;
}

}  // namespace game
