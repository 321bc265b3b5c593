/*
 * Turns every maxCount-th call for a key into an interstitial request.
 */
#include "game/ads/ad_util.h"

#include "engine/store/settings.h"
#include "game/ads/corvane_ads.h"

namespace game {

void AdUtil::ShowAdWhenSwitch(float delay, const std::string& key, int maxCount) {
    engine::Settings& store = engine::settings();
    const int n = store.getInt(key, 0) + 1;
    if (n >= maxCount) {
        // The count restarts even when the request is then held back or finds no service.
        store.setInt(key, 0);
        CorvaneAds::s_ShowInterstitial(delay, nullptr, false);
    } else {
        store.setInt(key, n);
    }
}

}  // namespace game
