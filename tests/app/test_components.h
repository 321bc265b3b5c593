#pragma once
// Test components for the automation tests. FrameTrigger: after `frames` frames it shows one
// object, destroys another, draws a number from the shared generator, logs a line and records an
// event — one of each thing a client waits for or reads back. ClickCounter: counts the clicks on
// the Button of its object and writes the count into a Text.
#include "app/shell/program.h"
#include "engine/core/core.h"
#include "engine/ui/text.h"

namespace apptest {

struct FrameTrigger : engine::Component {
    int frames = 3;
    engine::Ref<engine::SceneObject> show;
    engine::Ref<engine::SceneObject> doomed;
    int counted = 0;
    int drawn = -1;
    float speed = 0.5f;

    void onFrame() override;
};

struct ClickCounter : engine::Component {
    engine::Ref<engine::ui::Text> label;
    int clicks = 0;

    void onCreate() override;
};

/// Registers the test components with their fields into the program's engine (a program's
/// beforeFirstScene step, so its first scene may use them).
void registerTestComponents(app::GameRun& program);

}  // namespace apptest
