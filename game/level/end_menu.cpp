/*
 * Freezes a finished level by slowing time and turning the audio fader.
 */
#include "game/level/end_menu.h"

#include "engine/core/engine.h"
#include "game/legacy/raise_volume.h"

namespace game {

void endMenu::freezeAll() {
    engine::setTimeScale(kFrozenTimeScale);
    raiseVolume::isUp() = true;
}

}  // namespace game
