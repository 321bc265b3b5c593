#pragma once
// Mixer: the voices of the sounds made by code, mixed to mono float samples. The device callback
// pulls from it on the audio thread; game calls lock it briefly. No allocation while mixing.
#include <array>
#include <cstdint>
#include <mutex>

#include "engine/audio/audio.h"

namespace engine::audio {

class Mixer {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kVoices = 16;

    void play(Sound sound, float gain);
    void setEngineHum(bool running, float throttle);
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
    /// One-shot voices sounding now.
    [[nodiscard]] int activeVoices() const;
    /// Silences everything and forgets the settings (tests start from here).
    void reset();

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
    bool humOn_ = false;
    float humTarget_ = 0.f, humThrottle_ = 0.f, humLevel_ = 0.f, humPhase_ = 0.f;
    std::uint32_t noise_ = 0x12345678u;
    std::uint64_t rendered_ = 0;
};

/// The process mixer, behind the functions of audio.h.
Mixer& mixer();

}  // namespace engine::audio
