#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers every game component with an engine's content registry, once the engine is made.
void registerComponents(engine::ComponentRegistry& r);
}  // namespace game
