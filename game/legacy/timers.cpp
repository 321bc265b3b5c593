/*
 * Keeps two clocks: one adds up frame times, the other derives its value from total game time and
 * moves a medal state forward.
 */
#include "game/legacy/timers.h"

#include <cmath>

#include "engine/core/engine.h"

namespace game {

void newTimer::onCreate() { myTimer = 0.f; }

void newTimer::onFrame() {
    myTimer += engine::time().deltaTime;
    // The default rounding mode sends an exact half to the even neighbour.
    currentSeconds = static_cast<int>(std::nearbyint(myTimer));
}

// The countdown added here is added again in onFrame and cancels out, so the clock counts up.
// Created in a 0.02 s frame with 120, startTime is 120.02; at time 50 restSeconds is 49.98, shown
// as 50.
void TimeKeeper::onCreate() { startTime = engine::time().deltaTime + static_cast<float>(CountDownSeconds); }

void TimeKeeper::Reset() {
    startTime = static_cast<float>(engine::time().timeSinceLevelLoad) - static_cast<float>(roundedRestSeconds);
}

// The medal tests use the value rounded on the previous frame, as the clock is updated after them.
void TimeKeeper::onFrame() {
    // Each test sees the one before, so one frame can pass through several states.
    if (noGoal == 0 && roundedRestSeconds > goldMedal) noGoal = 1;
    if (noGoal == 1 && roundedRestSeconds > silverMedal) noGoal = 2;
    if (noGoal == 2 && roundedRestSeconds > bronzeMedal) noGoal = 3;
    if (noGoal == 3) noGoal = 4;

    Timeleft = static_cast<float>(engine::time().time) - startTime;
    restSeconds = Timeleft + static_cast<float>(CountDownSeconds);
    roundedRestSeconds = static_cast<int>(std::ceil(restSeconds));
    displaySeconds = static_cast<float>(roundedRestSeconds % 60);
    displayMinutes = static_cast<float>(roundedRestSeconds / 60 % 60);
    timetext = clockText(roundedRestSeconds);
}

std::string TimeKeeper::clockText(int rounded) {
    // For example, 125 gives 5 seconds and 2 minutes, "2:05".
    const int seconds = rounded % 60;
    const int minutes = rounded / 60 % 60;
    return std::to_string(minutes) + ":" + (seconds <= 9 ? "0" : "") + std::to_string(seconds);
}

void VitalBarBasic::UpdateDisplay(float) {}

}  // namespace game
