#include "game/services/store_view.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/os/url_opener.h"
#include "game/game_state.h"
#include "game/services/corvane_globals.h"

namespace game {

engine::Ref<StoreView>& StoreView::Instance() { return gameState().storeView; }

StoreView* StoreView::GetInstance() {
    if (!Instance()) {
        engine::SceneObject* o = engine::world().createObject("#StoreView");
        Instance() = o->addComponent<StoreView>();
        engine::world().keepAcrossLoads(o);
    }
    return Instance().get();
}

void StoreView::RateGame() {
    if (StoreView* s = GetInstance()) s->startRoutine(s->_RateGame());
}

void StoreView::MoreGame() {
    if (StoreView* s = GetInstance()) s->startRoutine(s->_MoreGame());
}

void StoreView::RegisterCallBack(dismissViewCallback) {}

void StoreView::onDestroy() {
    if (Instance().get() == this) Instance() = nullptr;
}

engine::Routine StoreView::_RateGame() {
    // The opener's answer is not used: with no app for the address there is nothing to tell the player.
    (void)engine::os::openUrl("market://details?id=" + CorvaneGlobals::BundleId);
    co_return;
}

engine::Routine StoreView::_MoreGame() {
    (void)engine::os::openUrl(std::string("market://developer?id=") + kDeveloperId);
    co_return;
}

}  // namespace game
