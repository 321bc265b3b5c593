/*
 * Feeds SDL's audio thread from a Mixer and owns the SDL state behind that. Opening tries the
 * system's driver, then the dummy one, and starts playback last; from then on SDL calls back for
 * each block, which the mixer fills in mono and the callback doubles to stereo. The destructor
 * undoes whichever start-up succeeded.
 */
#include "engine/audio/device.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine::audio {

namespace {

void callback(void* userdata, Uint8* stream, int bytes) {
    Mixer& mixer = *static_cast<Mixer*>(userdata);
    // Mono mix spread over two channels; the scratch is on the stack (no allocation on this thread).
    auto* out = reinterpret_cast<float*>(stream);
    // A stereo float frame is 8 bytes, so an 8192-byte request is 1024 frames, mixed in two passes
    // of 512.
    int frames = bytes / static_cast<int>(2 * sizeof(float));
    float mono[512];
    while (frames > 0) {
        const int n = std::min(frames, 512);
        mixer.render(mono, n);
        for (int i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = mono[i];
        out += 2 * n;
        frames -= n;
    }
}

SDL_AudioDeviceID openDevice(Mixer& mixer) {
    SDL_AudioSpec want{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = callback;
    want.userdata = &mixer;
    SDL_AudioSpec got{};
    // The final 0 allows no changes to the format, so SDL converts for the hardware and the
    // callback can rely on stereo floats.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(Mixer& mixer, std::string* error) {
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    d->subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_AudioDeviceID id = d->subsystem_ ? openDevice(mixer) : 0;
    if (!id) {
        // Copied now because later SDL calls can overwrite the error text.
        const std::string why = SDL_GetError();
        // SDL does not fall back by itself: restart audio on the dummy driver.
        if (SDL_AudioInit("dummy") == 0) id = openDevice(mixer);
        if (!id) {
            if (error) *error = "audio: no sound device (" + why + ") and the dummy driver failed: " + SDL_GetError();
            return nullptr;
        }
        logInfo("audio: no sound device (" + why + "); playing silently on the dummy driver");
    }
    d->device_ = id;
    const char* name = SDL_GetCurrentAudioDriver();
    d->driver_ = name ? name : "";
    // SDL opens devices paused; the callback starts running here.
    SDL_PauseAudioDevice(id, 0);
    return d;
}

AudioDevice::~AudioDevice() {
    // The device closes before its driver goes, which ends the callbacks into the mixer.
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else
        SDL_AudioQuit();
}

}  // namespace engine::audio
