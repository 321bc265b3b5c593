#include "game/services/store_view.h"

namespace game {

engine::Ref<StoreView> StoreView::Instance;

void StoreView::RateGame() {}
void StoreView::MoreGame() {}
void StoreView::RegisterCallBack(dismissViewCallback) {}
void StoreView::onDestroy() {}

}  // namespace game
