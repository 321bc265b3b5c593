/*
 * Gathers the separate registration functions into two entry points, one for the game's components
 * and one that adds the engine's and the vehicle package's.
 */
#include "game/register.h"

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

#include "game/ads/register.h"
#include "game/autopilot/autopilot.h"
#include "game/catalogue/register.h"
#include "game/frontend/register.h"
#include "game/legacy/register.h"
#include "game/level/register.h"
#include "game/services/register.h"
#include "game/sound/register.h"
#include "vehicle/vehicle.h"

namespace game {

// A new group of game components needs its call here to be reached from either entry point.
void registerComponents(engine::ComponentRegistry& r) {
    registerCatalogueComponents(r);
    registerLevelComponents(r);
    registerAdComponents(r);
    registerServiceComponents(r);
    registerAutopilotComponents(r);
    registerLegacyComponents(r);
    registerFrontendComponents(r);
    registerSoundComponents(r);
}

void registerAllComponents(engine::ComponentRegistry& r) {
    engine::physics::registerComponents(r);
    engine::ui::registerComponents(r);
    engine::render::registerComponents(r);
    vehicle::registerComponents(r);
    // Unqualified, so this is the game's own function above, not one of the namespaced ones.
    registerComponents(r);
}

}  // namespace game
