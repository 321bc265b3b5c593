#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers the level-play components, their fields and button handlers with the content registry.
void registerLevelComponents(engine::ComponentRegistry& r);
}  // namespace game
