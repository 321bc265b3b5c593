// Process-wide state of the ad service, its percentage draws and clock.
#include "engine/core/engine.h"
#include "game/ads/corvane_ads.h"

namespace game {

engine::Ref<CorvaneAds> CorvaneAds::AdInstance;
bool CorvaneAds::requireConfig = false;
int CorvaneAds::s_showAdBar = 10;
int CorvaneAds::s_showInterstitial = 95;
int CorvaneAds::s_showVideo = 0;
bool CorvaneAds::sbBarStatus = false;
OpAdMode CorvaneAds::s_mode = OpAdMode::Mix;
float CorvaneAds::LastInterstitialAdClosedTime = -100.f;
int CorvaneAds::VideoCheckCount = 0;

void CorvaneAds::resetProcessState() {
    AdInstance.reset();
    requireConfig = false;
    s_showAdBar = 10;
    s_showInterstitial = 95;
    s_showVideo = 0;
    sbBarStatus = false;
    s_mode = OpAdMode::Mix;
    LastInterstitialAdClosedTime = -100.f;
    VideoCheckCount = 0;
}

int CorvaneAds::drawPercent() { return engine::random().range(0, 100); }

float CorvaneAds::now() { return static_cast<float>(engine::time().realtimeSinceStartup); }

}  // namespace game
