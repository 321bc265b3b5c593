#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers the ad service component and its editor-set fields with the content registry.
void registerAdComponents(engine::ComponentRegistry& r);
}  // namespace game
