// The older audio and menu buttons through the real engine: the sound toggle and its label, the
// instructions toggle, the start menu's time scale and the audio un-pause.
#include "engine/audio/audio.h"
#include "game/legacy/raise_volume.h"
#include "game/legacy/small_buttons.h"
#include "tests/game/legacy_fixture.h"

using legacytest::LegacyTest;
namespace audio = engine::audio;

namespace {

// Clicks the older buttons or runs frames on the headless engine, then compares the listener
// volume, the mute and fade flags, the captions and the time scale with expected values. Objects
// come from the fixture's world, but the sound state sits behind static and free functions that
// the buttons, the fader and the test code all write. Order therefore matters: a fader needs one
// frame for its start hook before a test sets the fade direction and volume.
class Buttons : public LegacyTest {
protected:
    void TearDown() override {
        audio::setPaused(false);
        LegacyTest::TearDown();
    }
};

TEST_F(Buttons, TheSoundToggleMutesAnyVolumeAndRestoresFull) {
    auto* label = object("Label")->addComponent<engine::ui::Text>();
    auto* toggle = object("SoundButton")->addComponent<game::toggleAudio>();
    toggle->label = label;
    struct Step {
        float volumeBefore, volumeAfter;
        bool muted;
        const char* text;
    };
    // The current volume decides the result, not the earlier one: 0.4 goes to 0, yet a click at 0
    // gives 1 and not 0.4 again. The 1.5 row shows that a volume above full is muted too.
    for (const Step& s : {Step{0.4f, 0.f, true, "SOUND OFF"}, Step{0.f, 1.f, false, "SOUND ON"},
                          Step{1.f, 0.f, true, "SOUND OFF"}, Step{1.5f, 0.f, true, "SOUND OFF"}}) {
        audio::setListenerVolume(s.volumeBefore);
        toggle->OnAudioClick();
        EXPECT_EQ(audio::listenerVolume(), s.volumeAfter) << s.volumeBefore;
        EXPECT_EQ(game::toggleAudio::isMuted(), s.muted) << s.volumeBefore;
        EXPECT_EQ(label->text, s.text) << s.volumeBefore;
    }
    // OnClick alone leaves the label as it is.
    audio::setListenerVolume(0.f);
    // The last row left the toggle muted with SOUND OFF showing. Starting from volume 0 this click
    // unmutes, so the old text proves that the label is written by OnAudioClick.
    toggle->OnClick();
    EXPECT_FALSE(game::toggleAudio::isMuted());
    EXPECT_EQ(label->text, "SOUND OFF");
}

TEST_F(Buttons, InstructionsClickedTwiceIsBackWhereItStarted) {
    auto* b = object("Instructions")->addComponent<game::instructionsButton>();
    b->OnClick();
    EXPECT_EQ(b->onButton, "Back");
    EXPECT_FALSE(b->titleOn);
    EXPECT_FALSE(b->playOn);
    EXPECT_FALSE(b->playMoreGamesOn);
    EXPECT_TRUE(b->textOn);
    b->OnClick();
    EXPECT_EQ(b->onButton, "Instructions");
    EXPECT_TRUE(b->titleOn);
    EXPECT_TRUE(b->playOn);
    EXPECT_TRUE(b->playMoreGamesOn);
    EXPECT_FALSE(b->textOn);
    // A caption that is neither of the two known words is kept, while textOn still goes from false
    // to true.
    b->onButton = "Help";
    b->OnClick();
    EXPECT_EQ(b->onButton, "Help") << "any other text stays";
    EXPECT_TRUE(b->textOn);
}

TEST_F(Buttons, AStartMenuRunsTimeAndAudioComesBackOn) {
    engine.clock().timeScale = 0.f;
    audio::setPaused(true);
    object("Menu")->addComponent<game::StartMenu>();
    EXPECT_EQ(engine.clock().timeScale, 1.f) << "at creation";
    object("Audio")->addComponent<game::AudioBackOn>();
    // Adding the component does not run its start hook; the next frame does. StartMenu above needs
    // no frame.
    EXPECT_TRUE(audio::paused()) << "not before its start hook";
    engine.frame();
    EXPECT_FALSE(audio::paused());
}

TEST_F(Buttons, TheVolumeRampAndTheMuteTable) {
    struct Case {
        bool isUp, muted;
        float before, afterOneFrame;
    };
    // Despite the name, isUp true lowers the volume by 0.03 a frame and false raises it by 0.01.
    // The limit is tested before the step, so 0.995 passes 1 to reach 1.005 and then stays there.
    // Muted rows do not move either way.
    for (const Case& c : {Case{false, false, 0.5f, 0.51f}, Case{true, false, 0.5f, 0.47f}, Case{false, false, 0.995f, 1.005f},
                          Case{false, false, 1.005f, 1.005f}, Case{true, false, 0.01f, -0.02f}, Case{true, false, -0.02f, -0.02f},
                          Case{false, true, 0.f, 0.f}, Case{false, true, 0.5f, 0.5f}, Case{true, true, 0.5f, 0.5f}}) {
        auto* fader = object("Fader")->addComponent<game::raiseVolume>();
        game::raiseVolume::isUp() = true;
        engine.frame();  // the start hook turns the fader to fading in
        EXPECT_FALSE(game::raiseVolume::isUp());
        // Set after the first frame, because the start hook would overwrite the direction and that
        // frame's step would already have moved the volume.
        game::raiseVolume::isUp() = c.isUp;
        game::toggleAudio::isMuted() = c.muted;
        audio::setListenerVolume(c.before);
        engine.frame();
        EXPECT_NEAR(audio::listenerVolume(), c.afterOneFrame, 1e-6f)
            << "up " << c.isUp << " muted " << c.muted << " from " << c.before;
        // Without this, faders from earlier rows would go on stepping the same shared volume.
        engine.world().destroy(&fader->object());
        engine.frame();
    }
}

TEST_F(Buttons, AFadeOutTakesThirtyFourFramesAndARiseAboutAHundred) {
    object("Fader")->addComponent<game::raiseVolume>();
    engine.frame();
    game::raiseVolume::isUp() = true;
    audio::setListenerVolume(1.f);
    // 33 steps of 0.03 take off 0.99 and leave about 0.01, so the 34th step crosses 0.
    frames(33);
    EXPECT_GT(audio::listenerVolume(), 0.f);
    engine.frame();
    EXPECT_LE(audio::listenerVolume(), 0.f) << "the last step goes a little below 0";
    const float bottom = audio::listenerVolume();
    frames(10);
    EXPECT_EQ(audio::listenerVolume(), bottom);

    game::raiseVolume::isUp() = false;
    audio::setListenerVolume(0.f);
    int n = 0;
    // The cap of 200 ends the loop if the volume stops rising.
    while (audio::listenerVolume() < 1.f && n < 200) {
        engine.frame();
        ++n;
    }
    // A hundred float steps of 0.01 may add up to slightly under 1, which costs one more frame.
    EXPECT_GE(n, 100);
    EXPECT_LE(n, 101);
    const float top = audio::listenerVolume();
    frames(10);
    EXPECT_EQ(audio::listenerVolume(), top) << "stops once at or above 1";
}

}  // namespace
