#pragma once
// Reset: one per level scene. Clears every shared level value and reloads the level; the level
// table's local level survives the load, so the same level comes back.
#include "engine/core/component.h"

namespace game {

class Reset : public engine::Component {
public:
    /// Listener volume 0, fader to fading in, crate count and armed flag cleared, time scale 1,
    /// delivered-crate counters cleared, then the active scene loaded again by its build index.
    void resetLevel();
    /// What the in-level menu's restart calls: volume 0 and fader to fading in, then resetLevel().
    void RetryLevel();
};

}  // namespace game
