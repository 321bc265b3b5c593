#pragma once
// Collider picking for pointer presses: a ray from the main camera through the screen point into the
// physics world. Works headless too (no drawing is involved).
namespace engine::ui {
class UiSystem;
}

namespace engine::render {

/// Gives `ui` the picker it uses for onMouseUp on colliders. Leave the physics world's own pointer
/// camera unset, so each release is delivered once, by the UI system (the UI is in front of it).
void installPicking(ui::UiSystem& ui);

}  // namespace engine::render
