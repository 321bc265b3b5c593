#pragma once
// largeInVolume: a second bed volume that keeps the tags of large crates without counting them.
// Authored over the same box as the bed's smallInVolume and after it, so the watch sees each large
// crate's lost tag first.
#include "engine/core/component.h"

namespace game {

class largeInVolume : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

}  // namespace game
