#pragma once
// QuitConfirm: in the main menu Escape asks before the game quits. Escape shows the confirm panel,
// Escape again (or its Stay button) takes it away, and its Quit button ends the program.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class QuitConfirm : public engine::Component {
public:
    engine::Ref<engine::SceneObject> panel;

    void onFrame() override;
    // Button handlers, bound in the scene.
    void OnQuitBtn();
    void OnStayBtn();
};

}  // namespace game
