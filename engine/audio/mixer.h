#pragma once
// Mixer: the voices of the sounds made by code, mixed to mono float samples. Each host keeps one
// (a new host's is silent, at full volume, not paused); the functions of audio.h reach the current
// engine's host's. The device plays the mixer it was opened with, pulling from it on the audio
// thread; game calls lock it briefly. No allocation while mixing.
#include <array>
#include <cstdint>
#include <mutex>

#include "engine/audio/audio.h"

namespace engine {
class Host;
}

namespace engine::audio {

class Mixer {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kVoices = 16;

    void play(Sound sound, float gain);
    void setEngineHum(bool running, float throttle, float speed = 0.f);
    void setListenerVolume(float v);
    [[nodiscard]] float listenerVolume() const;
    void setPaused(bool p);
    [[nodiscard]] bool paused() const;
    void setFocusPaused(bool p);
    [[nodiscard]] bool focusPaused() const;

    /// Mixes the next `frames` samples into `out` (mono, -1..1).
    void render(float* out, int frames);
    /// Samples rendered since start (paused time included).
    [[nodiscard]] std::uint64_t rendered() const;
    /// One-shot voices sounding now, of any sound or of one.
    [[nodiscard]] int activeVoices() const;
    [[nodiscard]] int activeVoices(Sound sound) const;
    /// One-shots of `sound` started since this mixer was made (heard or not).
    [[nodiscard]] std::uint32_t started(Sound sound) const;
    /// Whether the hum is asked for now, and its throttle and speed as last set.
    [[nodiscard]] bool humOn() const;

private:
    struct Voice {
        Sound sound = Sound::Click;
        float gain = 0.f;
        std::uint32_t age = 0;  // samples since it started
        bool on = false;
    };
    float voiceSample(Voice& v);
    float humSample();

    mutable std::mutex mutex_;
    std::array<Voice, kVoices> voices_{};
    float volume_ = 1.f;
    bool paused_ = false, focusPaused_ = false;
    std::array<std::uint32_t, kSoundCount> started_{};
    bool humOn_ = false;
    float humTarget_ = 0.f, humThrottle_ = 0.f, humLevel_ = 0.f, humPhase_ = 0.f;
    float humSpeedTarget_ = 0.f, humSpeed_ = 0.f;
    std::uint32_t noise_ = 0x12345678u;
    std::uint64_t rendered_ = 0;
};

/// The host's mixer, made on first use; the current engine's host's is behind the functions of
/// audio.h. Ask for it on the main thread (it may be made then); a device may then play it.
Mixer& mixer(Host& host);

}  // namespace engine::audio
