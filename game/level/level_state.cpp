/*
 * Gathers the level's scattered state into one snapshot, and keeps the goal's and the menu's notes
 * tied to the scene load they were made in.
 */
#include "game/level/level_state.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/game_state.h"
#include "game/level/game_menu.h"

namespace game {

namespace {

/// What was noted for the scene loaded now, started afresh when it was noted for another load.
GameState::Level::Noted& notedHere() {
    // Writers come through here, so a note left by an earlier load is wiped before the new one is
    // added.
    GameState::Level::Noted& n = gameState().level.noted;
    const int load = engine::scenes().loadCount();
    if (n.load != load) n = GameState::Level::Noted{load, 0, LevelOutcome::Running};
    return n;
}

}  // namespace

LevelState levelState() {
    const GameState::Level& level = gameState().level;
    LevelState s;
    s.cratesOnBed = level.numberOfCrates;
    // Needs cratesOnBed set first, as cratesKept() reads it: a count of -1 enters as 0.
    s.cratesLoaded = std::max(s.cratesKept(), level.cratesLoaded);
    s.deliveredSmall = level.smallCrateNumber;
    s.deliveredLarge = level.largeCrateNumber;
    s.armed = level.canReset;
    const GameMenu* menu = GameMenu::Instance().get();
    s.finished = menu && menu->levelFinished;
    // Reading leaves a stale note alone and keeps the defaults, 0 delivered and Running.
    if (level.noted.load == engine::scenes().loadCount()) {
        s.cratesDelivered = level.noted.delivered;
        s.outcome = level.noted.outcome;
    }
    return s;
}

void noteCratesDelivered(int crates) { notedHere().delivered += crates; }

void noteLevelOutcome(LevelOutcome outcome) { notedHere().outcome = outcome; }

}  // namespace game
