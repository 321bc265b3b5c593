/*
 * Click and start-up handlers for sound and menus; the mute flag lives in the shared game state,
 * so all toggles agree on it.
 */
#include "game/legacy/small_buttons.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "game/game_state.h"

namespace game {

bool& toggleAudio::isMuted() { return gameState().isMuted; }

void toggleAudio::OnClick() {
    // The volume decides, not the flag. A click at 0.3 mutes, and the next one restores 1, not
    // 0.3.
    if (engine::audio::listenerVolume() != 0.f) {
        isMuted() = true;
        engine::audio::setListenerVolume(0.f);
    } else {
        isMuted() = false;
        engine::audio::setListenerVolume(1.f);
    }
}

void toggleAudio::OnAudioClick() {
    OnClick();
    if (engine::ui::Text* t = label.get()) t->text = isMuted() ? "SOUND OFF" : "SOUND ON";
}

void AudioBackOn::onStart() { engine::audio::setPaused(false); }

void instructionsButton::OnClick() {
    // Any other text stays as it is, while the four flags below still invert.
    if (onButton == "Instructions")
        onButton = "Back";
    else if (onButton == "Back")
        onButton = "Instructions";
    playOn = !playOn;
    titleOn = !titleOn;
    textOn = !textOn;
    playMoreGamesOn = !playMoreGamesOn;
}

void StartMenu::onCreate() { engine::setTimeScale(1.f); }

// Buttons of the older menus that no longer lead anywhere.
void Driver1::OnClick() {}
void goToURL::OnClick() {}
void isOnURL::OnClick() {}

}  // namespace game
