// Start-up and frame hook of the ad service.
#include "game/ads/corvane_ads.h"

namespace game {

void CorvaneAds::onCreate() {}
void CorvaneAds::onStart() {}
void CorvaneAds::onFrame() {}

}  // namespace game
