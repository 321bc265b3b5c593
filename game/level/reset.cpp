/*
 * Restarts a level by clearing the shared values that outlive a scene load, then loading the
 * active scene again.
 */
#include "game/level/reset.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "game/legacy/raise_volume.h"
#include "game/legacy/score_keeper.h"
#include "game/level/small_in_volume.h"

namespace game {

void Reset::resetLevel() {
    engine::audio::setListenerVolume(0.f);
    raiseVolume::isUp() = false;  // the reloaded scene's fader brings the volume back up
    smallInVolume::numberOfCrates() = 0;
    smallInVolume::canReset() = false;
    // The failure countdown slows time through this same engine-wide scale, so it is put back
    // before the load.
    engine::setTimeScale(1.f);
    scoreKeeper::smallCrateNumber() = 0;
    scoreKeeper::largeCrateNumber() = 0;
    engine::scenes().loadScene(engine::scenes().activeIndex());
}

void Reset::RetryLevel() {
    engine::audio::setListenerVolume(0.f);
    raiseVolume::isUp() = false;
    resetLevel();
}

}  // namespace game
