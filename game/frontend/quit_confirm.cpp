/*
 * Toggles a confirm panel from the keyboard or gamepad and turns its buttons into a quit request
 * or a close.
 */
#include "game/frontend/quit_confirm.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace game {

void QuitConfirm::onFrame() {
    engine::Input& in = engine::input();
    if (!in.keyDown(engine::Key::Escape) && !in.buttonDown(engine::GamepadButton::Back)) return;
    // Claimed for the gamepad's Back button too, and even with no panel set.
    in.claim(engine::Key::Escape);
    if (engine::SceneObject* p = panel.get()) p->setActive(!p->activeSelf());
}

void QuitConfirm::OnQuitBtn() { engine::engine().requestQuit(); }

void QuitConfirm::OnStayBtn() {
    if (engine::SceneObject* p = panel.get()) p->setActive(false);
}

}  // namespace game
