/*
 * Passes settings-store trouble on to the toast. The registered component and the told-once flag
 * live in the game state, so they are shared by all instances. Creation hooks up the write-failure
 * listener, start reports a moved-aside store, and destruction undoes the registration.
 */
#include "game/services/store_notice.h"

#include "engine/core/engine.h"
#include "engine/store/settings.h"
#include "game/game_state.h"
#include "game/services/bubble_info_ugui.h"

namespace game {

engine::Ref<StoreNotice>& StoreNotice::instance() { return gameState().storeNotice; }
bool& StoreNotice::s_toldMovedAside() { return gameState().toldMovedAside; }

std::string StoreNotice::movedAsideText(const std::string& movedTo) {
    return "Saved progress was damaged and has started afresh; the old file is " + movedTo;
}

void StoreNotice::onCreate() {
    if (instance()) return;
    instance() = this;
    engine::world().keepAcrossLoads(&object());
    if (engine::Settings* s = engine::trySettings()) {
        // The store may call the listener later, so it holds a Ref and checks it instead of
        // keeping a bare `this`.
        engine::Ref<StoreNotice> self(this);
        s->setWriteFailureListener([self](const std::string&) {
            if (StoreNotice* n = self.get()) n->tell(kCannotSave);
        });
    }
}

void StoreNotice::onStart() {
    // After every creation hook of the scene, so the toast of the same scene has registered.
    if (instance().get() != this || s_toldMovedAside()) return;
    const engine::Settings* s = engine::trySettings();
    if (!s || s->movedAside().empty()) return;
    s_toldMovedAside() = true;
    tell(movedAsideText(s->movedAside().string()));
}

void StoreNotice::onDestroy() {
    // An inert copy must not unregister the active component or remove its listener.
    if (instance().get() != this) return;
    instance() = nullptr;
    if (engine::Settings* s = engine::trySettings()) s->setWriteFailureListener({});
}

void StoreNotice::tell(const std::string& text) {
    if (BubbleInfoUGUI::Instance()) {
        BubbleInfoUGUI::s_ShowText(text);
        return;
    }
    startRoutine(tellWhenThereIsAToast(text));
}

// `text` is taken by value because the routine can outlive the caller's string while it waits.
engine::Routine StoreNotice::tellWhenThereIsAToast(std::string text) {
    while (!BubbleInfoUGUI::Instance()) co_await engine::nextFrame();
    BubbleInfoUGUI::s_ShowText(text);
}

}  // namespace game
