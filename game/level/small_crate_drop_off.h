#pragma once
// SmallCrateDropOff: a trigger volume that acts when something enters it. At the goal (action
// Trigger) it scores and removes the crates still on board, freezes the game and completes the level.
#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

/// What an accepted entry does.
enum class Mode : int { Trigger = 0, Replace = 1, Activate = 2, Enable = 3, Animate = 4, Deactivate = 5 };

class SmallCrateDropOff : public engine::Component {
public:
    Mode action = Mode::Activate;
    /// A scene object or a component; none means this drop-off's own scene object.
    engine::Ref<engine::Object> target;
    /// What replaces the target in mode Replace.
    engine::TemplateRef source;
    /// Entries counted down; the action fires on the entry that brings it to exactly 0.
    int triggerCount = 1;
    /// Every entry fires the action, whatever the count.
    bool repeatTrigger = false;

    /// Any entering collider, whatever its tag.
    void onTriggerEnter(engine::Collider& other) override;

private:
    void activate();
    static void goalReached();
};

}  // namespace game
