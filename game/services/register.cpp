#include "game/services/register.h"

#include "engine/content/registry.h"

namespace game {

void registerServiceComponents(engine::ComponentRegistry&) {}

}  // namespace game
