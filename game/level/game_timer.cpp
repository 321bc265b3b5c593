#include "game/level/game_timer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/ui/text.h"

namespace game {

void GameTimer::onCreate() {
    label = object().getComponent<engine::ui::Text>();
    myTimer = 0.f;
}

void GameTimer::onFrame() {
    myTimer += engine::time().deltaTime;
    // The default rounding mode sends a half to the even neighbour (2.5 -> 2).
    currentSeconds = static_cast<int>(std::nearbyint(myTimer));
    engine::ui::Text* text = label.get();
    if (!text || currentSeconds == shown_) return;
    shown_ = currentSeconds;
    const int m = (currentSeconds / 60) % 60;  // hours are not shown
    const int ss = currentSeconds % 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "Timer: %d:%02d", m, ss);
    text->text.assign(buf);
}

}  // namespace game
