// Rewarded video: showing by network mode, readiness, the game's result callback.
#include "game/ads/corvane_ads.h"

namespace game {

void CorvaneAds::s_ShowRewardVideo(OnCloseAdCallback) {}
bool CorvaneAds::s_IsVideoReady() { return false; }
void CorvaneAds::s_CheckVideoReady(int) {}
void CorvaneAds::s_ShowInterstitialOrVideo(float, OnCloseAdCallback) {}

}  // namespace game
