#pragma once
// endMenu: the goal's freeze. Only its static operation is used.
#include "engine/core/component.h"

namespace game {

/// Time scale of a frozen game: frames and the interface go on while physics all but stops.
inline constexpr float kFrozenTimeScale = 0.000001f;

class endMenu : public engine::Component {
public:
    /// Time scale kFrozenTimeScale (not 0) and the audio fader turned to fading out.
    static void freezeAll();
};

}  // namespace game
