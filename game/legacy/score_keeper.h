#pragma once
// scoreKeeper: the older crate-scoring component. Its delivered-crate counters are shared level
// values: the goal adds to them, and every way out of a level clears them.
#include "engine/core/component.h"

namespace game {

class scoreKeeper : public engine::Component {
public:
    /// Small and large crates delivered at the goal in the level being played; 0 at start-up.
    static int smallCrateNumber;
    static int largeCrateNumber;
};

}  // namespace game
