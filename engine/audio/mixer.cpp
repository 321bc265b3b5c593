/*
 * Synthesises the game's sounds from sines and noise, one sample at a time, with no recorded data.
 * Game calls change voices, hum targets and pause flags under one mutex; render holds the same
 * mutex for a whole block while it sums the hum and the voices that are on. The private sample
 * functions therefore run with the lock already held and must not take it again, as it is not
 * recursive. The free functions at the end forward to the current engine's mixer, or fall back to
 * defaults without one.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/host.h"
#include "engine/maths/maths.h"

namespace engine::audio {

namespace {
constexpr float kPi2 = 6.2831853f;
constexpr float kDt = 1.f / static_cast<float>(Mixer::kSampleRate);

float seconds(std::uint32_t samples) { return static_cast<float>(samples) * kDt; }

/// The current engine's host's mixer, or null when no engine runs.
Mixer* currentMixer() {
    Engine* e = Engine::tryCurrent();
    return e ? &mixer(e->host()) : nullptr;
}
}  // namespace

Mixer& mixer(Host& host) { return host.state<Mixer>(); }

void Mixer::play(Sound sound, float gain) {
    std::lock_guard lock(mutex_);
    Voice* slot = &voices_[0];
    // A free slot ends the search at once, so the age comparison decides only when all slots are
    // busy. Age counts rendered samples, so time spent paused does not make a voice older.
    for (auto& v : voices_) {
        if (!v.on) {
            slot = &v;
            break;
        }
        if (v.age > slot->age) slot = &v;  // all busy: replace the oldest
    }
    *slot = Voice{sound, std::clamp(gain, 0.f, 1.f), 0, true};
    // The sound's value is the index here, so a new Sound needs kSoundCount raised with it.
    ++started_[static_cast<std::size_t>(sound)];
}

void Mixer::setEngineHum(bool running, float throttle, float speed) {
    std::lock_guard lock(mutex_);
    humOn_ = running;
    // Only targets are set here; humSample moves the audible values towards them.
    humTarget_ = std::clamp(throttle, 0.f, 1.f);
    humSpeedTarget_ = std::clamp(speed, 0.f, 1.f);
}

bool Mixer::humOn() const {
    std::lock_guard lock(mutex_);
    return humOn_;
}

int Mixer::activeVoices(Sound sound) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.on && v.sound == sound; }));
}

std::uint32_t Mixer::started(Sound sound) const {
    std::lock_guard lock(mutex_);
    return started_[static_cast<std::size_t>(sound)];
}

void Mixer::setListenerVolume(float v) {
    std::lock_guard lock(mutex_);
    volume_ = v;
}
float Mixer::listenerVolume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}
void Mixer::setPaused(bool p) {
    std::lock_guard lock(mutex_);
    paused_ = p;
}
bool Mixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}
void Mixer::setFocusPaused(bool p) {
    std::lock_guard lock(mutex_);
    focusPaused_ = p;
}
bool Mixer::focusPaused() const {
    std::lock_guard lock(mutex_);
    return focusPaused_;
}
std::uint64_t Mixer::rendered() const {
    std::lock_guard lock(mutex_);
    return rendered_;
}
int Mixer::activeVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.on; }));
}

// Returns the voice's sample at its current age and steps the age, so a new voice begins at t = 0.
// Each case sets its length in seconds and multiplies its waves by decaying exponentials, which
// fade the sound out before it is cut off.
float Mixer::voiceSample(Voice& v) {
    const float t = seconds(v.age++);
    float s = 0.f, length = 0.f;
    switch (v.sound) {
        case Sound::Click:
            length = 0.03f;
            s = engine::maths::sin(kPi2 * 1800.f * t) * engine::maths::exp(-t * 220.f) * 0.6f;
            break;
        case Sound::Thud: {
            length = 0.25f;
            noise_ = noise_ * 1664525u + 1013904223u;
            // The shift leaves 24 bits, 0 to 16777215, which this maps to -1 up to just under 1.
            const float n = static_cast<float>(noise_ >> 8) / 8388608.f - 1.f;
            const float f = 55.f + 60.f * engine::maths::exp(-t * 30.f);  // the pitch drops as it lands
            s = (engine::maths::sin(kPi2 * f * t) * 0.8f + n * 0.25f * engine::maths::exp(-t * 60.f)) * engine::maths::exp(-t * 18.f);
            break;
        }
        case Sound::Coin: {
            length = 0.5f;
            const float f = t < 0.08f ? 987.77f : 1318.5f;  // two rising notes
            // tt restarts the decay for the second note while the sines keep running on t. At t =
            // 0.1 the pitch is 1318.5 and tt is 0.02, so the note is still near full strength.
            const float tt = t < 0.08f ? t : t - 0.08f;
            const float w = engine::maths::sin(kPi2 * f * t) + 0.3f * engine::maths::sin(kPi2 * 2.f * f * t);
            s = w * engine::maths::exp(-tt * 9.f) * 0.35f;
            break;
        }
        case Sound::Win: {
            // C, E, G and the high C, each a short bell note; the last rings on.
            constexpr float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
            constexpr float step = 0.09f;
            length = 0.7f;
            // At t = 0.2 the division gives 2, so the third note plays with tt = 0.02. At t = 0.5
            // it gives 5, held to 3: the last note goes on with tt = 0.23, and the index stays
            // inside the array.
            const int k = std::min(static_cast<int>(t / step), 3);
            const float tt = t - static_cast<float>(k) * step;
            const float f = notes[k];
            const float w = engine::maths::sin(kPi2 * f * t) + 0.25f * engine::maths::sin(kPi2 * 3.f * f * t);
            s = w * engine::maths::exp(-tt * (k == 3 ? 5.f : 14.f)) * 0.3f;
            break;
        }
        case Sound::Fail: {
            // Two falling notes, square-ish and dull, over a low drone that dies away.
            length = 0.8f;
            const float f = t < 0.22f ? 330.f : 247.f;
            const float tt = t < 0.22f ? t : t - 0.22f;
            // A third harmonic at a third of the strength is the start of a square wave's series,
            // hence the hollow tone.
            const float w = engine::maths::sin(kPi2 * f * t) + 0.33f * engine::maths::sin(kPi2 * 3.f * f * t);
            const float drone = engine::maths::sin(kPi2 * 82.f * t) * engine::maths::exp(-t * 3.f);
            s = (w * engine::maths::exp(-tt * 6.f) * 0.25f + drone * 0.2f);
            break;
        }
    }
    // The slot becomes free for play here, though this last sample is still returned. A Click ends
    // after about 1323 samples (0.03 s at 44100).
    if (t >= length) v.on = false;
    return s * v.gain;
}

float Mixer::humSample() {
    // One-pole smoothing keeps pitch and loudness changes from clicking.
    humThrottle_ += (humTarget_ - humThrottle_) * 0.0015f;
    humSpeed_ += (humSpeedTarget_ - humSpeed_) * 0.0015f;
    // The level aims at 0.12 when idling and 0.30 at full throttle. Switching off aims at 0, so
    // the hum fades rather than stops dead.
    const float targetLevel = humOn_ ? 0.12f + 0.18f * humThrottle_ : 0.f;
    humLevel_ += (targetLevel - humLevel_) * 0.002f;
    // Once the fade is inaudible the oscillator is skipped, and the phase stays where it was.
    if (humLevel_ < 1e-5f && !humOn_) return 0.f;
    const float f = 38.f + 60.f * humThrottle_ + 60.f * humSpeed_;
    // The phase is accumulated in cycles, not computed from time, so a change of pitch bends the
    // wave without a jump. Dropping whole cycles keeps the float precise, and is seamless because
    // the overtones are whole multiples of the base, which runs from 38 to 158 Hz.
    humPhase_ += f * kDt;
    humPhase_ -= std::floor(humPhase_);
    const float p = kPi2 * humPhase_;
    const float w = engine::maths::sin(p) + 0.5f * engine::maths::sin(2.f * p) + 0.25f * engine::maths::sin(3.f * p) + 0.12f * engine::maths::sin(4.f * p);
    return w * humLevel_ * 0.6f;
}

void Mixer::render(float* out, int frames) {
    std::lock_guard lock(mutex_);
    rendered_ += static_cast<std::uint64_t>(std::max(frames, 0));
    // Returning before any voice or hum is stepped lets sounds resume where they stopped. Either
    // flag is enough to silence the output, so clearing one does not undo the other.
    if (paused_ || focusPaused_) {
        std::fill(out, out + frames, 0.f);
        return;
    }
    const float gain = std::clamp(volume_, 0.f, 1.f);
    for (int i = 0; i < frames; ++i) {
        float s = humSample();
        for (auto& v : voices_)
            if (v.on) s += voiceSample(v);
        // Several loud voices can add up past full scale, so the sum is clipped to the promised
        // range.
        out[i] = std::clamp(s * gain, -1.f, 1.f);
    }
}

void play(Sound sound, float gain) {
    if (Mixer* m = currentMixer()) m->play(sound, gain);
}
void setEngineHum(bool running, float throttle, float speed) {
    if (Mixer* m = currentMixer()) m->setEngineHum(running, throttle, speed);
}
void setListenerVolume(float volume) {
    if (Mixer* m = currentMixer()) m->setListenerVolume(volume);
}
float listenerVolume() {
    const Mixer* m = currentMixer();
    return m ? m->listenerVolume() : 1.f;
}
void setPaused(bool p) {
    if (Mixer* m = currentMixer()) m->setPaused(p);
}
bool paused() {
    const Mixer* m = currentMixer();
    return m && m->paused();
}
void setFocusPaused(bool p) {
    if (Mixer* m = currentMixer()) m->setFocusPaused(p);
}
bool focusPaused() {
    const Mixer* m = currentMixer();
    return m && m->focusPaused();
}

}  // namespace engine::audio
