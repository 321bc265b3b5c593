#pragma once
// Sound for the game: a small mixer of sounds made by code, the listener volume and pause. The
// mixer is the current engine's host's (engine/audio/mixer.h); with no engine running the calls do
// nothing and the queries answer a new mixer's values (volume 1, not paused). Calls are cheap; make
// them from the main thread (they find the current engine), while the mixer locks itself against
// the device's thread. With no device open they still update the mixer (tests render it).
//
//   engine::audio::play(engine::audio::Sound::Coin);
//   engine::audio::setEngineHum(true, throttle, speed);   // every frame while driving
#include <cstdint>

namespace engine::audio {

enum class Sound : std::uint8_t {
    Click,  // a button press
    Thud,   // a crate landing; gain follows how hard
    Coin,   // a coin or reward chime
    Win,    // a level complete: four rising notes
    Fail,   // the cargo is gone: two falling notes over a low drone
};
inline constexpr int kSoundCount = 5;

/// Starts a one-shot sound. Up to 16 play at once; a 17th replaces the oldest. `gain` 0..1.
void play(Sound sound, float gain = 1.f);
/// The engine hum of the player's truck: off when not running; `throttle` 0..1 raises its loudness
/// and a little of its pitch, `speed` 0..1 (share of top speed) its pitch (changes are smoothed
/// over a few milliseconds).
void setEngineHum(bool running, float throttle, float speed = 0.f);

/// The listener volume, kept exactly as set (any value); the output is scaled by it clamped to 0..1.
void setListenerVolume(float volume);
[[nodiscard]] float listenerVolume();
/// The game's pause: nothing is heard and sounds do not advance while paused.
void setPaused(bool paused);
[[nodiscard]] bool paused();
/// Silence while the window is out of focus, kept apart from the game's own pause.
void setFocusPaused(bool paused);
[[nodiscard]] bool focusPaused();

}  // namespace engine::audio
