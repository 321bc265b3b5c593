/*
 * Counts entries into a trigger volume and, when one is accepted, applies the chosen action to a
 * target. onTriggerEnter decides whether to fire, activate finds the target and switches on the
 * action, and goalReached ends the level. The goal's results leave through the score counters, the
 * level note and the menu.
 */
#include "game/level/small_crate_drop_off.h"

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/legacy/score_keeper.h"
#include "game/level/end_menu.h"
#include "game/level/game_menu.h"
#include "game/level/level_state.h"
#include "game/level/small_in_volume.h"

namespace game {

void SmallCrateDropOff::onTriggerEnter(engine::Collider&) {
    // With a count of 1 the first entry reaches 0 and fires; the next gives -1 and does not,
    // unless repeatTrigger is set.
    triggerCount -= 1;
    if (triggerCount == 0 || repeatTrigger) activate();
}

void SmallCrateDropOff::activate() {
    engine::Object* t = target.get();
    // A null target fails both casts and falls back to this object. A component target yields its
    // owner, and is kept in behaviour because Enable acts on the component itself.
    engine::Component* behaviour = dynamic_cast<engine::Component*>(t);
    engine::SceneObject* obj = behaviour ? &behaviour->object() : dynamic_cast<engine::SceneObject*>(t);
    if (!obj) obj = &object();

    switch (action) {
        case Mode::Trigger:
            goalReached();
            break;
        case Mode::Replace:
            if (source.valid()) {
                // Made before the old object is destroyed, whose position it takes; the rotation
                // is the drop-off's own.
                engine::content::instantiate(source, obj->transform().position(), transform().rotation());
                engine::world().destroy(obj);
            }
            break;
        case Mode::Activate:
            obj->setActive(true);
            break;
        case Mode::Enable:
            if (behaviour) behaviour->setEnabled(true);
            break;
        case Mode::Animate:
            // The engine has no animation component to play; say so rather than pass in silence.
            engine::logInfo("SmallCrateDropOff " + object().path() + ": " + obj->path() + " has no animation to play");
            break;
        case Mode::Deactivate:
            obj->setActive(false);
            break;
    }
}

void SmallCrateDropOff::goalReached() {
    engine::World& w = engine::world();
    int delivered = 0;
    // Crates that left the bed carry the missing tags, so they are neither scored nor removed.
    for (engine::SceneObject* crate : w.findAllWithTag(kSmallCrateTag)) {
        scoreKeeper::smallCrateNumber() += 1;
        ++delivered;
        w.destroy(crate);
    }
    for (engine::SceneObject* crate : w.findAllWithTag(kLargeCrateTag)) {
        scoreKeeper::largeCrateNumber() += 1;
        ++delivered;
        w.destroy(crate);
    }
    // Noted before the menu is shown, so levelState() already has the delivered count by then.
    noteCratesDelivered(delivered);
    endMenu::freezeAll();
    if (GameMenu* menu = GameMenu::Instance().get()) menu->ShowLevelComplete();
}

}  // namespace game
