/*
 * Fades the listener volume a little each frame, in the direction held in the shared level state.
 */
#include "game/legacy/raise_volume.h"

#include "engine/audio/audio.h"
#include "game/game_state.h"
#include "game/legacy/small_buttons.h"

namespace game {

bool& raiseVolume::isUp() { return gameState().level.isUp; }

void raiseVolume::onStart() { isUp() = false; }

void raiseVolume::onFrame() {
    namespace audio = engine::audio;
    // Two independent steps; the second sees the first's volume.
    if (!isUp() && audio::listenerVolume() < 1.f && !toggleAudio::isMuted())
        audio::setListenerVolume(audio::listenerVolume() + kRise);
    // The step is per frame, not per second: fading from 1 takes 34 frames, about 0.57 s at 60
    // frames a second.
    if (isUp() && audio::listenerVolume() > 0.f && !toggleAudio::isMuted())
        audio::setListenerVolume(audio::listenerVolume() - kFall);
}

}  // namespace game
