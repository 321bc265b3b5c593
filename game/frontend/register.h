#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers the main menu's components (CargoMainMenu, LevelItem, PanelSwitch) with their
/// editor-set fields.
void registerFrontendComponents(engine::ComponentRegistry& r);
}  // namespace game
