#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers every game component with the content registry; called once at start-up.
void registerComponents(engine::ComponentRegistry& r);
}  // namespace game
