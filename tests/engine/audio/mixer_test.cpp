// The mixer: listener volume kept as set but applied clamped, pause, the engine hum following the
// throttle, one-shot sounds that end; and the device, playing the mixer it was given, falling back
// to the dummy driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/device.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"

namespace audio = engine::audio;

namespace {

// The functions of audio.h play the current engine's host's mixer; each engine here makes its own
// host, so a fresh one starts silent at full volume.
class MixerTest : public ::testing::Test {
protected:
    void freshEngine() {
        engine_.reset();
        engine_.emplace();
    }
    audio::Mixer& mixer() { return audio::mixer(engine_->host()); }

    std::vector<float> render(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames));
        mixer().render(out.data(), frames);
        return out;
    }
    static float rms(const std::vector<float>& v) {
        double s = 0;
        for (float x : v) s += static_cast<double>(x) * x;
        return static_cast<float>(std::sqrt(s / static_cast<double>(v.size())));
    }
    static int crossings(const std::vector<float>& v) {
        int n = 0;
        for (std::size_t i = 1; i < v.size(); ++i) n += (v[i - 1] < 0.f) != (v[i] < 0.f) ? 1 : 0;
        return n;
    }
    // Loudness of a fresh hum at full throttle, once it has settled, at `volume`.
    float humAt(float volume) {
        freshEngine();
        audio::setListenerVolume(volume);
        audio::setEngineHum(true, 1.f);
        (void)render(audio::Mixer::kSampleRate / 2);
        return rms(render(audio::Mixer::kSampleRate / 4));
    }

    std::optional<engine::Engine> engine_{std::in_place};
};

TEST_F(MixerTest, VolumeIsKeptAsSetAndAppliedClampedToZeroOne) {
    const float full = humAt(1.f);
    ASSERT_GT(full, 0.02f);
    struct Case {
        float set;
        float heardAs;
    };
    for (const Case c : {Case{0.5f, 0.5f}, Case{2.f, 1.f}, Case{0.f, 0.f}, Case{-1.f, 0.f}, Case{0.25f, 0.25f}}) {
        SCOPED_TRACE(c.set);
        EXPECT_NEAR(humAt(c.set), full * c.heardAs, full * 0.01f);
        EXPECT_EQ(audio::listenerVolume(), c.set);
    }
}

TEST_F(MixerTest, PauseAndFocusLossSilenceWithoutLosingTheSound) {
    audio::setEngineHum(true, 0.5f);
    (void)render(22050);
    audio::setPaused(true);
    EXPECT_EQ(rms(render(4410)), 0.f);
    audio::setPaused(false);
    audio::setFocusPaused(true);
    EXPECT_EQ(rms(render(4410)), 0.f);
    EXPECT_TRUE(audio::focusPaused());
    EXPECT_FALSE(audio::paused());
    audio::setFocusPaused(false);
    EXPECT_GT(rms(render(4410)), 0.02f);
}

TEST_F(MixerTest, EngineHumRisesInPitchAndLoudnessWithTheThrottleAndStops) {
    audio::setEngineHum(true, 0.f);
    (void)render(44100);
    const auto idle = render(44100);
    audio::setEngineHum(true, 1.f);
    (void)render(44100);
    const auto full = render(44100);
    EXPECT_GT(rms(full), rms(idle) * 1.5f);
    // The fundamental shows in the sign changes of the wave (harmonics add a few per cycle).
    EXPECT_GT(crossings(full), crossings(idle) * 2);
    audio::setEngineHum(false, 1.f);
    (void)render(44100);
    EXPECT_LT(rms(render(4410)), 1e-4f);
}

TEST_F(MixerTest, OneShotSoundsAreHeardAndEnd) {
    for (auto s : {audio::Sound::Click, audio::Sound::Thud, audio::Sound::Coin, audio::Sound::Win, audio::Sound::Fail}) {
        SCOPED_TRACE(static_cast<int>(s));
        freshEngine();
        audio::play(s);
        EXPECT_EQ(mixer().activeVoices(), 1);
        EXPECT_GT(rms(render(441)), 0.01f);
        (void)render(44100);
        EXPECT_EQ(mixer().activeVoices(), 0);
        EXPECT_EQ(rms(render(441)), 0.f);
    }
    audio::play(audio::Sound::Thud, 0.2f);
    const float soft = rms(render(4410));
    freshEngine();
    audio::play(audio::Sound::Thud, 1.f);
    EXPECT_NEAR(rms(render(4410)), soft * 5.f, soft * 0.05f);
}

// Completion, failure, a reward, a click and a thud each sound their own way: told apart by how
// long they last and by their pitch (sign changes of the wave in its first tenth of a second).
TEST_F(MixerTest, EverySoundIsItsOwn) {
    struct Heard {
        audio::Sound sound;
        int length;      // samples until the voice ends
        int crossings;   // in the first 0.1 s
    };
    std::vector<Heard> heard;
    for (int i = 0; i < audio::kSoundCount; ++i) {
        freshEngine();
        const auto sound = static_cast<audio::Sound>(i);
        audio::play(sound);
        EXPECT_EQ(mixer().started(sound), 1u);
        EXPECT_EQ(mixer().activeVoices(sound), 1);
        const auto first = render(4410);
        int length = 4410;
        while (mixer().activeVoices() > 0 && length < 441000) {
            (void)render(441);
            length += 441;
        }
        heard.push_back({sound, length, crossings(first)});
    }
    for (std::size_t a = 0; a < heard.size(); ++a)
        for (std::size_t b = a + 1; b < heard.size(); ++b) {
            SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
            const bool lengthDiffers = std::abs(heard[a].length - heard[b].length) > 2205;
            const bool pitchDiffers = std::abs(heard[a].crossings - heard[b].crossings) >
                                      std::max(heard[a].crossings, heard[b].crossings) / 5;
            EXPECT_TRUE(lengthDiffers || pitchDiffers) << heard[a].length << "/" << heard[a].crossings << " and "
                                                       << heard[b].length << "/" << heard[b].crossings;
        }
    const auto win = static_cast<std::size_t>(audio::Sound::Win), fail = static_cast<std::size_t>(audio::Sound::Fail);
    EXPECT_GT(heard[win].crossings, heard[fail].crossings) << "the win sounds higher than the failure";
    EXPECT_GE(heard[win].length, 22050) << "long enough to be heard as a tune";
}

TEST_F(MixerTest, EngineHumRisesInPitchWithSpeed) {
    audio::setEngineHum(true, 0.5f, 0.f);
    (void)render(44100);
    const auto slow = render(44100);
    audio::setEngineHum(true, 0.5f, 1.f);
    (void)render(44100);
    const auto fast = render(44100);
    EXPECT_GT(crossings(fast), crossings(slow) * 3 / 2);
    EXPECT_NEAR(rms(fast), rms(slow), rms(slow) * 0.1f) << "speed changes the pitch, the throttle the loudness";
}

// The device plays the mixer it was opened with (here a host's that no engine runs on) on its own
// thread, not whatever the current engine's host holds.
TEST(AudioDevice, OpensAndPullsItsMixerInRealTimeFallingBackToTheDummyDriver) {
    engine::Host host;
    engine::Engine e;  // hears what the device says
    std::string error;
    auto device = audio::AudioDevice::open(audio::mixer(host), &error);
    ASSERT_TRUE(device) << error;
    EXPECT_FALSE(device->driver().empty());
    if (device->driver() == "dummy" && !std::getenv("SDL_AUDIODRIVER")) {
        int infoLines = 0;
        for (const auto& l : e.log().lines()) infoLines += l.text.find("dummy driver") != std::string::npos ? 1 : 0;
        EXPECT_EQ(infoLines, 1);
    }
    // The event waited for: the device's thread has pulled a tenth of a second of sound from the
    // host's mixer (bounded by a deadline, not a guessed sleep); and in real time, so no more than
    // the time waited and a buffer ahead.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::uint64_t before = audio::mixer(host).rendered();
    const std::uint64_t tenth = audio::Mixer::kSampleRate / 10;
    std::uint64_t now = before;
    while ((now = audio::mixer(host).rendered()) < before + tenth && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(now, before + tenth) << "the device pulled nothing in " << waited << " s";
    EXPECT_LE(static_cast<double>(now - before), (waited + 1.0) * audio::Mixer::kSampleRate)
        << "pulled faster than it plays";
    EXPECT_EQ(audio::mixer(e.host()).rendered(), 0u) << "the current engine's mixer is not the one it plays";
}

}  // namespace
