#pragma once
// raiseVolume: the older audio fader. Its direction is a shared level value: the failure countdown
// and the goal turn it to fading out, the level reset back to fading in.
#include "engine/core/component.h"

namespace game {

class raiseVolume : public engine::Component {
public:
    /// True lowers the listener volume, false raises it back towards full; false at start-up.
    static bool isUp;
};

}  // namespace game
