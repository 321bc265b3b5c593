#pragma once
// raiseVolume: the older audio fader. Its direction is a shared level value: the failure countdown
// and the goal turn it to fading out, the level reset back to fading in. Each frame it moves the
// listener volume up by 0.01 (towards 1) or down by 0.03 (towards 0), unclamped, unless the sound
// toggle has muted the game.
#include "engine/core/component.h"

namespace game {

class raiseVolume : public engine::Component {
public:
    /// True lowers the listener volume, false raises it back towards full; false at start-up.
    static bool& isUp();

    static constexpr float kRise = 0.01f;
    static constexpr float kFall = 0.03f;

    /// Sets the direction to fading in.
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
