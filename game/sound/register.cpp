/*
 * Exposes CrateKnock's three tunable fields to the registry by name, then calls sounds::listen(),
 * which returns at once when no engine is current.
 */
#include "game/sound/register.h"

#include "engine/content/registry.h"
#include "game/sound/game_sounds.h"

namespace game {

void registerSoundComponents(engine::ComponentRegistry& r) {
    r.add<CrateKnock>("CrateKnock", [](engine::FieldList<CrateKnock>& f) {
        f.field("minImpact", &CrateKnock::minImpact);
        f.field("quiet", &CrateKnock::quiet);
        f.field("settle", &CrateKnock::settle);
    });
    sounds::listen();
}

}  // namespace game
