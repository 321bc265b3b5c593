#pragma once
// The older timers and bars: newTimer counts game seconds since its creation, TimeKeeper keeps a
// medal clock with a "m:ss" text, and the two bars carry fields but no behaviour. Nothing in the
// current level flow reads them.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class newTimer : public engine::Component {
public:
    /// Seconds of game time since creation.
    float myTimer = 0.f;
    /// myTimer rounded to the nearest second, an exact half to the even neighbour.
    int currentSeconds = 0;

    void onCreate() override;
    void onFrame() override;
};

class TimeKeeper : public engine::Component {
public:
    float startTime = 0.f;
    float restSeconds = 0.f;
    int roundedRestSeconds = 0;
    float displaySeconds = 0.f;
    float displayMinutes = 0.f;
    float Timeleft = 0.f;
    int CountDownSeconds = 120;
    std::string timetext;
    /// Medal state 0..4, stepped on as the clock passes each limit in turn; never goes back.
    int noGoal = 0;
    int goldMedal = 10;
    int silverMedal = 20;
    int bronzeMedal = 30;

    void onCreate() override;
    void onFrame() override;
    /// Sets the reference time from the time since the scene loaded and the clock's value.
    void Reset();

    /// "m:ss" for a clock value in whole seconds (minutes wrap at 60: 3600 reads 0:00).
    [[nodiscard]] static std::string clockText(int roundedRestSeconds);
};

class TimerBar : public engine::Component {
public:
    engine::Ref<TimeKeeper> timerOne;
};

class VitalBarBasic : public engine::Component {
public:
    float _maxWidth = 0.f;
    void UpdateDisplay(float x);
};

}  // namespace game
