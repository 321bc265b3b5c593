#pragma once
// AudioDevice: the sound card, fed from SDL's audio thread by the mixer it is opened with (a host's,
// engine/audio/mixer.h), which must outlive it. Opening tries the system's driver; with no sound
// device it falls back to SDL's dummy driver (which runs the mixer in real time, silently) and says
// so in one information line. Close it by destroying it.
#include <memory>
#include <string>

namespace engine::audio {

class Mixer;

class AudioDevice {
public:
    /// Plays `mixer` until destroyed. Null, with a message, only when even the dummy driver will
    /// not open.
    static std::unique_ptr<AudioDevice> open(Mixer& mixer, std::string* error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// The SDL driver in use ("pulseaudio", "alsa", "dummy").
    [[nodiscard]] const std::string& driver() const { return driver_; }

private:
    AudioDevice() = default;
    unsigned device_ = 0;
    bool subsystem_ = false;  // SDL's audio subsystem was started (else only its driver)
    std::string driver_;
};

}  // namespace engine::audio
