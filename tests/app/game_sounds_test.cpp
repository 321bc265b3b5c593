// The game's sounds, heard through the mixer's voices and through SDL's disk audio driver: the
// engine hum while level 1 is driven, the win tune at the drop-off, the failure sound when the last
// crate goes, the coin chime for a rewarded video, the thud of a crate leaving the bed.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/device.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "tests/app/program_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;
using engine::audio::Sound;

class GameSoundsTest : public apptest::ProgramTest {
protected:
    void SetUp() override {
        app::ProgramConfig config;
        config.dataFolder = data_.path();
        config.seed = 1;  // a seed the careless autopilot is proven to fail level 1 with
        config.ads = R"({"viewer":"wait","kinds":{"interstitial":{"fillRate":0},"banner":{"fillRate":0}}})";
        start(config);
    }
    Json send(const Json& request) { return Json::parse(automation_->handle(request.dump())); }
    engine::audio::Mixer& mixer() { return engine::audio::mixer(program_->engine().host()); }
    std::uint32_t started(Sound s) { return mixer().started(s); }
    void play(int level) {
        const Json r = send({{"cmd", "play"}, {"number", level}});
        ASSERT_TRUE(r["ok"].get<bool>()) << r;
        send({{"cmd", "step"}, {"frames", 10}});
    }

    testsupport::TempDir data_{"tovren-sounds"};
};

TEST_F(GameSoundsTest, ACompletedLevelPlaysTheWinTuneAndNoFailure) {
    play(1);
    send({{"cmd", "step"}, {"frames", 60}});
    EXPECT_EQ(started(Sound::Thud), 0u) << "the crates settling on the bed at the start make no sound";
    EXPECT_TRUE(mixer().humOn()) << "the truck's engine is heard as the level starts";
    ASSERT_TRUE(send({{"cmd", "autopilot"}, {"care", 1}})["ok"].get<bool>());
    const Json done = send({{"cmd", "until"}, {"active", "/LevelUI/Panels/LevelCompletePanel"}, {"frames", 6000}});
    ASSERT_TRUE(done["ok"].get<bool>()) << done;
    EXPECT_EQ(started(Sound::Win), 1u);
    EXPECT_EQ(mixer().activeVoices(Sound::Win), 1) << "started at the drop-off, on the panel's frame";
    EXPECT_EQ(started(Sound::Fail), 0u);
}

TEST_F(GameSoundsTest, LosingTheCargoPlaysAThudPerCrateAndTheFailureSoundOnceAtTheLastOne) {
    play(2);
    const Json info = send({{"cmd", "levelInfo"}});
    const int loaded = info["crates"].get<int>();
    ASSERT_GT(loaded, 0);
    ASSERT_TRUE(send({{"cmd", "autopilot"}, {"care", 0}})["ok"].get<bool>());
    bool failedBeforePanel = false;
    for (int i = 0; i < 6000 && send({{"cmd", "levelInfo"}})["crates"].get<int>() > 0; i += 5)
        send({{"cmd", "step"}, {"frames", 5}});
    failedBeforePanel = started(Sound::Fail) == 1u;
    const Json failed = send({{"cmd", "until"}, {"active", "/LevelUI/Panels/LevelFailedPanel"}, {"frames", 600}});
    ASSERT_TRUE(failed["ok"].get<bool>()) << failed;
    EXPECT_TRUE(failedBeforePanel) << "heard the moment the last crate goes, while the fader still lets it through";
    EXPECT_EQ(started(Sound::Fail), 1u);
    EXPECT_EQ(started(Sound::Win), 0u);
    EXPECT_GE(started(Sound::Thud), static_cast<std::uint32_t>(loaded)) << "a thud for each crate that left";
    EXPECT_FALSE(mixer().humOn()) << "the stopped game under the failed panel is silent";
}

TEST_F(GameSoundsTest, ARewardedVideoChimesAsItsCoinsAreAdded) {
    send({{"cmd", "step"}, {"frames", 120}});  // the consent answer; the service loads its adverts
    const auto clicks = started(Sound::Click);
    ASSERT_TRUE(send({{"cmd", "tap"}, {"path", "/MenuCanvas/Showroom/VideoBtn"}})["ok"].get<bool>());
    EXPECT_EQ(started(Sound::Click), clicks + 1) << "the button clicks";
    EXPECT_EQ(started(Sound::Coin), 0u) << "no coins before the video has ended";
    const Json finish = send({{"cmd", "ads"}, {"action", "finish"}});
    ASSERT_TRUE(finish["ok"].get<bool>()) << finish;
    send({{"cmd", "step"}, {"frames", 2}});
    EXPECT_EQ(send({{"cmd", "settings"}, {"key", "total_coin"}})["value"], 120);
    EXPECT_EQ(started(Sound::Coin), 1u);
}

// Level 1 driven at full keyboard throttle for 10 s, played through SDL's disk driver in real time:
// the file holds sound (the hum, at least) in at least 80 % of its tenths of a second.
TEST_F(GameSoundsTest, DrivingLevelOneIsHeardThroughTheDiskDriver) {
    play(1);
    send({{"cmd", "step"}, {"frames", 60}});  // the level's fader brings the volume up
    const std::filesystem::path file = data_.path() / "sound.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::string error;
    auto device = engine::audio::AudioDevice::open(mixer(), &error);
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(device) << error;
    ASSERT_EQ(device->driver(), "disk");
    ASSERT_TRUE(send({{"cmd", "key"}, {"name", "w"}, {"action", "press"}})["ok"].get<bool>());
    const auto t0 = std::chrono::steady_clock::now();
    for (int frame = 1; frame <= 600; ++frame) {
        send({{"cmd", "step"}});
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(frame * 1000000 / 60));
    }
    device.reset();

    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples((std::filesystem::file_size(file)) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    const std::size_t window = 2 * engine::audio::Mixer::kSampleRate / 10;  // stereo, 0.1 s
    const std::size_t windows = samples.size() / window;
    ASSERT_GE(windows, 90u) << "about 10 s were played";
    std::size_t heard = 0;
    for (std::size_t w = 0; w < windows; ++w) {
        double sum = 0;
        for (std::size_t i = w * window; i < (w + 1) * window; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        heard += std::sqrt(sum / static_cast<double>(window)) > 0.005;  // about -46 dB of full scale
    }
    const double share = static_cast<double>(heard) / static_cast<double>(windows);
    RecordProperty("heardShare", std::to_string(share));
    EXPECT_GE(share, 0.8) << heard << " of " << windows << " windows";
}

}  // namespace
