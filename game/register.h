#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers every game component with an engine's content registry, once the engine is made.
void registerComponents(engine::ComponentRegistry& r);
/// Registers every component type the game is built from: the engine's (physics, UI, rendering),
/// the vehicle package's and the game's own. The program does this once it has made its engine, and
/// so do test fixtures that load the game's scenes.
void registerAllComponents(engine::ComponentRegistry& r);
}  // namespace game
