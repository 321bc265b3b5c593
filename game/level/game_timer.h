#pragma once
// GameTimer: the level clock, on a text label of the level's interface. It counts game seconds since
// the scene loaded (so it stops while paused and all but stops while frozen) and shows them as
// "Timer: m:ss", the seconds rounded half to even.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine::ui {
class Text;
}

namespace game {

class GameTimer : public engine::Component {
public:
    /// Seconds of game time since the scene loaded.
    float myTimer = 0.f;
    /// myTimer rounded to the nearest whole number, a half to the even neighbour.
    int currentSeconds = 0;

    void onCreate() override;
    void onFrame() override;

private:
    engine::Ref<engine::ui::Text> label;
    int shown_ = -1;  // the seconds the label shows, so it is written only when they change
};

}  // namespace game
