// The host keeps the settings store in use, the folders, the os state and the mixer: an engine made
// after another, each on a host of its own, sees nothing of the first's, with no reset in between;
// an engine on the program's host sees what the program set on it before the engine existed.
#include "engine/core/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "engine/os/data_folders.h"
#include "engine/os/platform.h"
#include "engine/os/url_opener.h"
#include "engine/store/settings.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace audio = engine::audio;
namespace os = engine::os;

// What the engine's host answers, as the game asks through the free functions.
struct Seen {
    engine::Settings* store;
    int width, height;
    os::Platform platform;
    fs::path userData, content;
    std::vector<std::string> opened;
    float volume;
    bool paused;
    int voices;
};

Seen seen(engine::Engine& e) {
    return {engine::trySettings(),
            os::screenWidth(),
            os::screenHeight(),
            os::platform(),
            os::userDataFolder(),
            os::contentFolder(),
            os::openedUrls(),
            audio::listenerVolume(),
            audio::paused(),
            audio::mixer(e.host()).activeVoices()};
}

class HostTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"tovren-host"};
    // The environment's answers, so none of this touches the real user folder.
    testsupport::ScopedEnv xdg{"XDG_DATA_HOME", (dir.path() / "xdg").string()};
    testsupport::ScopedEnv content{"TOVREN_CONTENT", std::nullopt};
    const fs::path fromEnvironment = dir.path() / "xdg" / "tovren";
};

TEST_F(HostTest, ASecondEngineSeesNoneOfTheFirstEnginesHostState) {
    std::string error;
    auto store = engine::Settings::open(dir.path() / "store", &error);
    ASSERT_TRUE(store) << error;
    {
        engine::Engine first;
        engine::setCurrentSettings(store.get());
        os::setScreenSize(640, 480);
        os::setPlatform(os::Platform::DesktopPlayer);
        os::setDataFolderOverride(dir.path() / "override");
        os::setContentFolder(dir.path() / "content");
        os::setUrlRecording(true);
        ASSERT_TRUE(os::openUrl("https://example.com/"));
        audio::setListenerVolume(0.25f);
        audio::setPaused(true);
        audio::play(audio::Sound::Coin);
        const Seen s = seen(first);
        ASSERT_EQ(s.store, store.get());
        ASSERT_EQ(s.width, 640);
        ASSERT_EQ(s.height, 480);
        ASSERT_EQ(s.platform, os::Platform::DesktopPlayer);
        ASSERT_EQ(s.userData, dir.path() / "override");
        ASSERT_EQ(s.content, dir.path() / "content");
        ASSERT_EQ(s.opened.size(), 1u);
        ASSERT_EQ(s.volume, 0.25f);
        ASSERT_TRUE(s.paused);
        ASSERT_EQ(s.voices, 1);
    }
    engine::Engine second;
    const Seen s = seen(second);
    EXPECT_EQ(s.store, nullptr);
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
    EXPECT_EQ(s.platform, os::Platform::Headless);
    EXPECT_EQ(s.userData, fromEnvironment);
    EXPECT_EQ(s.content, fs::path("data"));
    EXPECT_TRUE(s.opened.empty());
    EXPECT_EQ(s.volume, 1.f);
    EXPECT_FALSE(s.paused);
    EXPECT_EQ(s.voices, 0);
}

TEST_F(HostTest, TheProgramsHostIsSetBeforeItsEngineAndOutlivesIt) {
    std::string error;
    auto store = engine::Settings::open(dir.path() / "store", &error);
    ASSERT_TRUE(store) << error;
    engine::Host host;
    engine::setSettings(host, store.get());
    os::setDataFolderOverride(host, dir.path() / "override");
    audio::mixer(host).setListenerVolume(0.5f);
    {
        engine::Engine e(engine::EngineConfig{}, &host);
        EXPECT_EQ(&e.host(), &host);
        EXPECT_EQ(&engine::settings(), store.get());
        EXPECT_EQ(os::userDataFolder(), dir.path() / "override");
        EXPECT_EQ(audio::listenerVolume(), 0.5f);
        os::setScreenSize(800, 600);
        audio::play(audio::Sound::Click);
    }
    EXPECT_EQ(engine::trySettings(host), store.get());
    EXPECT_EQ(audio::mixer(host).activeVoices(), 1) << "the engine's sounds are in the host's mixer";
    engine::Engine next(engine::EngineConfig{}, &host);
    EXPECT_EQ(os::screenWidth(), 800) << "a host kept by the program keeps its screen size";
}

// With no engine running nothing is kept anywhere: the calls do nothing and the queries answer a
// new host's values.
TEST_F(HostTest, WithNoEngineTheFreeFunctionsAnswerTheDefaults) {
    audio::setListenerVolume(0.1f);
    audio::play(audio::Sound::Thud);
    os::setScreenSize(10, 10);
    EXPECT_EQ(audio::listenerVolume(), 1.f);
    EXPECT_FALSE(audio::paused());
    EXPECT_EQ(os::screenWidth(), 1280);
    EXPECT_EQ(engine::trySettings(), nullptr);
    EXPECT_EQ(os::userDataFolder(), fromEnvironment);
    engine::Engine e;
    EXPECT_EQ(audio::listenerVolume(), 1.f);
    EXPECT_EQ(audio::mixer(e.host()).activeVoices(), 0);
    EXPECT_EQ(os::screenWidth(), 1280);
}

// "No engine running" is answered one way by every short form: the line names the call, says no
// engine is running and what to do. A form that hands back a reference stops the program after it;
// one that can do nothing logs it and does nothing.
TEST(NoEngineDeathTest, EveryShortFormSaysItTheSameWay) {
    ASSERT_EQ(engine::Engine::tryCurrent(), nullptr);
    struct Case {
        const char* form;
        std::function<void()> call;
    };
    const auto line = [](const char* form) { return std::string(form) + ": no engine is running; make the engine first"; };
    const Case stopping[] = {
        {"engine::engine", [] { (void)engine::engine(); }},
        {"engine::world", [] { (void)engine::world(); }},
        {"engine::time", [] { (void)engine::time(); }},
        {"engine::setTimeScale", [] { engine::setTimeScale(0.f); }},
        {"engine::random", [] { (void)engine::random(); }},
        {"engine::scenes", [] { (void)engine::scenes(); }},
        {"engine::events", [] { (void)engine::events(); }},
        {"engine::input", [] { (void)engine::input(); }},
        {"engine::log", [] { (void)engine::log(); }},
        {"engine::settings", [] { (void)engine::settings(); }},
    };
    for (const Case& c : stopping) {
        SCOPED_TRACE(c.form);
        EXPECT_DEATH(c.call(), "^error: " + line(c.form) + "\n$");
    }
    testsupport::TempDir dir;
    auto store = engine::Settings::open(dir.path() / "store");
    ASSERT_TRUE(store);
    const Case nothing[] = {
        {"engine::os::setPlatform", [] { os::setPlatform(os::Platform::DesktopPlayer); }},
        {"engine::os::setScreenSize", [] { os::setScreenSize(640, 480); }},
        {"engine::os::setDeviceTilt", [] { os::setDeviceTilt(0.5f); }},
        {"engine::os::openUrl", [] { EXPECT_FALSE(os::openUrl("https://example.com/")); }},
        {"engine::os::setUrlRecording", [] { os::setUrlRecording(true); }},
        {"engine::os::setUrlOpener", [] { os::setUrlOpener("/bin/true"); }},
        {"engine::os::setDataFolderOverride", [&] { os::setDataFolderOverride(dir.path()); }},
        {"engine::os::setContentFolder", [&] { os::setContentFolder(dir.path()); }},
        {"engine::setCurrentSettings", [&] { engine::setCurrentSettings(store.get()); }},
    };
    for (const Case& c : nothing) {
        SCOPED_TRACE(c.form);
        testing::internal::CaptureStderr();
        c.call();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("error: " + line(c.form), 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_EQ(os::screenWidth(), 1280) << "nothing was kept";
    EXPECT_EQ(os::platform(), os::Platform::Headless);
}

}  // namespace
