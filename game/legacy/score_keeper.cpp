/*
 * Looks up three time thresholds for the active scene in a fixed table when the component starts,
 * and gives access to the crate counters kept in the shared level state.
 */
#include "game/legacy/score_keeper.h"

#include "engine/core/engine.h"
#include "game/game_state.h"

namespace game {

int& scoreKeeper::smallCrateNumber() { return gameState().level.smallCrateNumber; }
int& scoreKeeper::largeCrateNumber() { return gameState().level.largeCrateNumber; }

namespace {

struct Row {
    std::string_view scene;
    std::array<float, 3> thresholds;
};

// Evenly spaced in every row.
constexpr Row kThresholds[] = {
    {"final_level_01", {20, 22, 24}}, {"final_level_02", {22, 25, 28}},  {"final_level_03", {25, 29, 33}},
    {"final_level_04", {34, 40, 46}}, {"final_level_05", {45, 51, 57}},  {"final_level_06", {54, 62, 70}},
    {"final_level_07", {59, 66, 73}}, {"final_level_08", {69, 78, 87}},  {"final_level_09", {73, 82, 91}},
    {"final_level_10", {110, 120, 130}},
};

}  // namespace

// The name must match a row exactly, case included: "final_level_04" gives 34, 40 and 46.
std::optional<std::array<float, 3>> scoreKeeper::thresholdsFor(std::string_view scene) {
    for (const Row& r : kThresholds)
        if (r.scene == scene) return r.thresholds;
    return std::nullopt;
}

// In a scene without a row the three thresholds keep their values, 0 by default.
void scoreKeeper::onStart() {
    if (const auto t = thresholdsFor(engine::scenes().activeName())) {
        firstTimer = (*t)[0];
        secondTimer = (*t)[1];
        thirdTimer = (*t)[2];
    }
}

void scoreKeeper::scoreReadout() {}

}  // namespace game
