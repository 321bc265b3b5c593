#include "game/services/store_view.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/os/platform.h"
#include "engine/os/url_opener.h"
#include "game/game_state.h"
#include "game/services/bubble_info_ugui.h"
#include "game/services/corvane_globals.h"

namespace game {

namespace {

/// The store app's address on a phone; on a desktop, which has no store app, the store's web page.
/// There, a page nothing could open is told to the player (a phone's store app has no such case).
void openStore(const std::string& app, const std::string& web) {
    if (engine::os::platform() != engine::os::Platform::DesktopPlayer) {
        (void)engine::os::openUrl(app);
        return;
    }
    if (!engine::os::openUrl(web)) BubbleInfoUGUI::s_ShowText("Nothing could open the store page " + web);
}

}  // namespace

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
    openStore("market://details?id=" + CorvaneGlobals::BundleId, CorvaneGlobals::APP_URL);
    co_return;
}

engine::Routine StoreView::_MoreGame() {
    openStore(std::string("market://developer?id=") + kDeveloperId, std::string(kDeveloperPage) + kDeveloperId);
    co_return;
}

}  // namespace game
