#include "game/ads/cv_video_ads.h"

namespace game {

bool CVVideoAds::ShowVideoAd(std::function<void()>) { return false; }
bool CVVideoAds::IsVideoAdReady() const { return false; }
bool CVVideoAds::ShowRewardVideo(OpVideoAdsCallback) { return false; }
bool CVVideoAds::IsRewardVideoReady() const { return false; }
void CVVideoAds::onStart() {}
void CVVideoAds::OnVideoAdsReady(const std::string&) {}
void CVVideoAds::OnVideoAdsDidError(const std::string&) {}
void CVVideoAds::OnVideoAdsDidStart(const std::string&) {}
void CVVideoAds::OnVideoAdsDidFinish(const std::string&, sdk::video::ShowResult) {}

}  // namespace game
