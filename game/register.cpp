#include "game/register.h"

#include "game/ads/register.h"
#include "game/autopilot/autopilot.h"
#include "game/catalogue/register.h"
#include "game/frontend/register.h"
#include "game/legacy/register.h"
#include "game/level/register.h"
#include "game/services/register.h"

namespace game {

void registerComponents(engine::ComponentRegistry& r) {
    registerCatalogueComponents(r);
    registerLevelComponents(r);
    registerAdComponents(r);
    registerServiceComponents(r);
    registerAutopilotComponents(r);
    registerLegacyComponents(r);
    registerFrontendComponents(r);
}

}  // namespace game
