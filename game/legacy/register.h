#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers the older level components with the content registry.
void registerLegacyComponents(engine::ComponentRegistry& r);
}  // namespace game
