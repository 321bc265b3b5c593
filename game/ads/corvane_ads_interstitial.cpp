// Interstitials: scheduling with pacing, showing by network mode, loading and retries.
#include "game/ads/corvane_ads.h"

namespace game {

void CorvaneAds::s_ShowInterstitial(float, CallbackFunc, bool) {}

}  // namespace game
