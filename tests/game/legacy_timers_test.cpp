// The older timers through the real engine: newTimer's seconds with halves to even, TimeKeeper's
// medal steps and its clock text, which shows about how long the program has run.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "game/legacy/timers.h"

using game::newTimer;
using game::TimeKeeper;

namespace {

// Needs no content, physics or UI, so it runs on a bare engine. The engine must be declared before
// the holder, whose initialiser already uses its world; the world owns the object.
class Timers : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::SceneObject* holder = engine.world().createObject("Timers");
};

TEST_F(Timers, NewTimerRoundsItsSecondsHalfToEven) {
    engine.clock().maxDelta = 1.f;  // frames of half a second pass uncut
    auto* t = holder->addComponent<newTimer>();
    struct Step {
        float timer;
        int seconds;
    };
    // Ties go to the even second: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2, where rounding halves
    // up would give 1, 2 and 3.
    for (const Step& s : {Step{0.5f, 0}, Step{1.0f, 1}, Step{1.5f, 2}, Step{2.0f, 2}, Step{2.5f, 2}, Step{3.0f, 3}}) {
        engine.frame(0.5);
        EXPECT_FLOAT_EQ(t->myTimer, s.timer);
        EXPECT_EQ(t->currentSeconds, s.seconds) << s.timer;
    }
    engine.clock().timeScale = 0.f;
    engine.frame(0.5);
    EXPECT_FLOAT_EQ(t->myTimer, 3.0f) << "follows the time scale";
}

TEST_F(Timers, NewTimerStartsFromZeroWhateverTheSceneSaid) {
    auto o = std::make_unique<engine::SceneObject>("Loaded");
    o->addComponent<newTimer>()->myTimer = 42.f;  // as a scene file would set it, before creation
    // Placing the object in the world is what resets the timer; no frame runs before the check.
    auto* t = engine.world().place(std::move(o))->getComponent<newTimer>();
    EXPECT_FLOAT_EQ(t->myTimer, 0.f);
}

TEST_F(Timers, MedalStateStepsFromThePreviousFramesClock) {
    struct Case {
        int previousRounded, noGoalBefore, noGoalAfter;
    };
    // The planted seconds decide the step, since the frame's own time is far too short to reach a
    // medal limit. 10 does not step yet, 25 goes from 0 to 2 within one frame, and 0 leaves a
    // state of 4 alone, so the state does not fall back.
    for (const Case& c : {Case{35, 0, 4}, Case{15, 0, 1}, Case{25, 1, 2}, Case{25, 0, 2}, Case{10, 0, 0},
                          Case{31, 2, 4}, Case{0, 4, 4}}) {
        auto* k = holder->addComponent<TimeKeeper>();
        k->roundedRestSeconds = c.previousRounded;
        k->noGoal = c.noGoalBefore;
        engine.frame();
        EXPECT_EQ(k->noGoal, c.noGoalAfter) << c.previousRounded << " from " << c.noGoalBefore;
        engine.world().destroy(k);
        engine.frame();
    }
}

TEST_F(Timers, TheClockShowsTheGameTimeSinceStartUpLessTheCreationFrame) {
    // Quarter seconds add up exactly in binary, so one second has passed here without drift.
    for (int i = 0; i < 4; ++i) engine.frame(0.25);
    auto o = std::make_unique<engine::SceneObject>("Clock");
    o->addComponent<TimeKeeper>()->CountDownSeconds = 30;  // as the scene sets it; it cancels out
    auto* k = engine.world().place(std::move(o))->getComponent<TimeKeeper>();
    EXPECT_FLOAT_EQ(k->startTime, 0.25f + 30.f) << "the last frame lasted 0.25 s";

    for (int i = 0; i < 260; ++i) engine.frame(0.25);  // game time 66 s
    // Timeleft is 66 - 30.25 = 35.75. Adding the 30 back gives 65.75, which rounds up to 66 and
    // reads as 1:06.
    EXPECT_FLOAT_EQ(k->Timeleft, 66.f - 30.25f);
    EXPECT_FLOAT_EQ(k->restSeconds, 65.75f);
    EXPECT_EQ(k->roundedRestSeconds, 66) << "rounded up";
    EXPECT_EQ(k->timetext, "1:06");
    EXPECT_FLOAT_EQ(k->displayMinutes, 1.f);
    EXPECT_FLOAT_EQ(k->displaySeconds, 6.f);
    EXPECT_EQ(k->noGoal, 4) << "past every medal limit";

    k->Reset();
    EXPECT_FLOAT_EQ(k->startTime, static_cast<float>(engine.clock().timeSinceLevelLoad) - 66.f);
}

TEST(TimerText, MinutesColonTwoDigitSeconds) {
    struct Case {
        int rounded;
        const char* text;
    };
    // Minutes wrap at the hour: 3599 is 59:59 and 3600 starts again at 0:00.
    for (const Case& c : {Case{65, "1:05"}, Case{3600, "0:00"}, Case{59, "0:59"}, Case{0, "0:00"}, Case{9, "0:09"},
                          Case{10, "0:10"}, Case{3599, "59:59"}, Case{125, "2:05"}})
        EXPECT_EQ(TimeKeeper::clockText(c.rounded), c.text) << c.rounded;
}

}  // namespace
