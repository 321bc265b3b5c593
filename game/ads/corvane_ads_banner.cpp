// Banner: one primary-SDK banner at the top, shown only while the game wishes it.
#include "game/ads/corvane_ads.h"

namespace game {

void CorvaneAds::AdsBannerShow(bool bShow) {
    if (bShow)
        s_ShowBannerView();
    else
        s_HideBannerView();
}
void CorvaneAds::s_ShowBannerView() { sbBarStatus = true; }
void CorvaneAds::s_HideBannerView() { sbBarStatus = false; }

}  // namespace game
