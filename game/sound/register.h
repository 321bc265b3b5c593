#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers the sound components (CrateKnock) and starts the game's sounds on the current engine.
void registerSoundComponents(engine::ComponentRegistry& r);
}  // namespace game
