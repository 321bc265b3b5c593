/*
 * Two small scripted behaviours leave their results in component fields that a test can read back.
 * One counts frames and acts once when the count matches; the other hooks a listener to its
 * object's button on creation.
 */
#include "tests/app/test_components.h"

#include "engine/content/registry.h"
#include "engine/ui/button.h"

namespace apptest {

void FrameTrigger::onFrame() {
    // Equality makes it fire on a single frame: from a count of 0 with `frames` = 3, the third
    // call fires and later ones return here.
    if (++counted != frames) return;
    if (engine::SceneObject* s = show.get()) s->setActive(true);
    if (engine::SceneObject* d = doomed.get()) engine::world().destroy(d);
    drawn = engine::random().range(0, 100);
    engine::logInfo("trigger: fired");
    engine::events().emit("trigger", {{"at", std::int64_t{counted}}, {"drawn", std::int64_t{drawn}}});
}

void ClickCounter::onCreate() {
    auto* button = object().getComponent<engine::ui::Button>();
    if (!button) return;
    // The listener captures a Ref, not `this`, so a click that outlives the component finds null
    // and does nothing.
    engine::Ref<ClickCounter> self(this);
    button->addListener([self] {
        ClickCounter* c = self.get();
        if (!c) return;
        ++c->clicks;
        if (auto* t = c->label.get()) t->text = "clicked " + std::to_string(c->clicks);
    });
}

namespace {
void describeTrigger(engine::FieldList<FrameTrigger>& f) {
    f.field("frames", &FrameTrigger::frames);
    f.field("show", &FrameTrigger::show);
    f.field("doomed", &FrameTrigger::doomed);
    f.field("counted", &FrameTrigger::counted);
    f.field("drawn", &FrameTrigger::drawn);
    f.field("speed", &FrameTrigger::speed);
}
void describeCounter(engine::FieldList<ClickCounter>& f) {
    f.field("label", &ClickCounter::label);
    f.field("clicks", &ClickCounter::clicks);
}
}  // namespace

void registerTestComponents(app::GameRun& program) {
    engine::ComponentRegistry& r = engine::registry(program.engine());
    r.add<FrameTrigger>("FrameTrigger", describeTrigger);
    r.add<ClickCounter>("ClickCounter", describeCounter);
}

}  // namespace apptest
