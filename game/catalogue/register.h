#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers the catalogue components and their authoring types with the content registry.
void registerCatalogueComponents(engine::ComponentRegistry& r);
}  // namespace game
