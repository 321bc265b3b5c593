/*
 * Counts crates on and off the truck bed by flipping their tags, and fails the level once an armed
 * bed stays empty. The count, armed flag and loaded peak live in the shared game state, while the
 * countdown belongs to each watch. Trigger events change the count; onFrame acts on it.
 */
#include "game/level/small_in_volume.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/game_state.h"
#include "game/legacy/raise_volume.h"
#include "game/level/end_menu.h"
#include "game/level/game_menu.h"
#include "game/sound/game_sounds.h"

namespace game {

int& smallInVolume::numberOfCrates() { return gameState().level.numberOfCrates; }
bool& smallInVolume::canReset() { return gameState().level.canReset; }

void smallInVolume::onCreate() {
    // The load number marks which load was last cleared, so one clearing serves all watches of
    // that scene.
    GameState::Level& level = gameState().level;
    const int load = engine::scenes().loadCount();
    if (level.clearedForLoad == load) return;  // a truck spawned later in the same scene counts on
    level.clearedForLoad = load;
    level.numberOfCrates = 0;
    level.canReset = false;
    level.cratesLoaded = 0;
}

int smallInVolume::cratesLoaded() { return gameState().level.cratesLoaded; }

void smallInVolume::countIn() {
    ++numberOfCrates();
    canReset() = true;
    int& loaded = gameState().level.cratesLoaded;
    // Keeps a peak, not a sum: two crates in, one out and back in leaves 2 loaded.
    if (numberOfCrates() > loaded) loaded = numberOfCrates();
}

void smallInVolume::onStart() { alarm1 = kCountdownFrames; }

void smallInVolume::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.object();
    if (o.compareTag(kSmallMissingTag)) {
        // The flipped tag stops a second enter event from counting the same crate again before it
        // leaves.
        o.setTag(kSmallCrateTag);
        countIn();
    }
    if (o.compareTag(kLargeMissingTag)) {
        o.setTag(kLargeCrateTag);
        countIn();
    }
}

void smallInVolume::onTriggerExit(engine::Collider& other) {
    engine::SceneObject& o = other.object();
    const int before = numberOfCrates();
    if (o.compareTag(kSmallCrateTag)) {
        o.setTag(kSmallMissingTag);
        --numberOfCrates();
    }
    if (o.compareTag(kLargeCrateTag)) {
        o.setTag(kLargeMissingTag);
        --numberOfCrates();
    }
    // Comparing with the count at entry keeps the sound for tagged crates; other colliders leave
    // it unchanged.
    if (numberOfCrates() < before) sounds::crateLeftBed();
}

void smallInVolume::onFrame() {
    // Stops before a first crate arms the watch, while crates remain, and after alarm1 has run
    // out, so the failure is shown once.
    if (numberOfCrates() > 0 || !canReset() || alarm1 < 1) return;
    raiseVolume::isUp() = true;
    GameMenu* menu = GameMenu::Instance().get();
    if (menu) menu->ShowYouFailed();
    engine::logInfo("this.alarm1 = " + std::to_string(alarm1));
    alarm1 -= 1;
    engine::setTimeScale(kFrozenTimeScale);
    // From 100, the hundredth step reaches 0, restores normal time and swaps the notice for the
    // failed panel.
    if (alarm1 <= 0) {
        alarm1 = 0;
        engine::setTimeScale(1.f);
        if (menu) menu->ShowLevelFailed();
    }
}

}  // namespace game
