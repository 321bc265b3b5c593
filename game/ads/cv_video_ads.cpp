#include "game/ads/cv_video_ads.h"

#include "engine/core/engine.h"
#include "game/ads/ad_conf.h"
#include "game/ads/corvane_ads.h"

namespace game {

bool CVVideoAds::ShowVideoAd(std::function<void()> onClosed) {
    // Readiness is asked of the SDK's default placement, although the placement shown is "video".
    if (!sdk::video::isReady()) return false;
    mOnInterstitialAdClosedFunc = [onClosed = std::move(onClosed)] {
        if (onClosed) onClosed();
    };
    sdk::video::show(kVideoPlacement);
    return true;
}

bool CVVideoAds::IsVideoAdReady() const { return sdk::video::isReady(); }

bool CVVideoAds::ShowRewardVideo(OpVideoAdsCallback callback) {
    if (!sdk::video::isReady(kRewardedVideoPlacement)) return false;
    mRewardVideoCallback = [callback = std::move(callback)](bool bSuccess, const std::string& msg) {
        if (callback) callback(bSuccess, msg);
    };
    sdk::video::show(kRewardedVideoPlacement);
    return true;
}

bool CVVideoAds::IsRewardVideoReady() const { return sdk::video::isReady(kRewardedVideoPlacement); }

void CVVideoAds::onStart() {
    if (!sdk::video::isSupported()) return;
    const std::string& gameId = AdConf::Instance().gameId.RawValue();
    sdk::video::addListener(this);
    sdk::video::initialize(gameId, false);
}

void CVVideoAds::OnVideoAdsReady(const std::string&) {}
void CVVideoAds::OnVideoAdsDidError(const std::string&) {}
void CVVideoAds::OnVideoAdsDidStart(const std::string&) {}

void CVVideoAds::OnVideoAdsDidFinish(const std::string& placementId, sdk::video::ShowResult showResult) {
    if (placementId == kVideoPlacement) {
        // The interstitial pacing counts from the video's finish, whatever its result.
        CorvaneAds::LastInterstitialAdClosedTime() = static_cast<float>(engine::time().realtimeSinceStartup);
        if (mOnInterstitialAdClosedFunc) {
            // Moved out so the callback may replace the field while it runs; emptied after it all the same.
            std::function<void()> run = std::move(mOnInterstitialAdClosedFunc);
            run();
            mOnInterstitialAdClosedFunc = nullptr;
        }
    } else if (placementId == kRewardedVideoPlacement && mRewardVideoCallback) {
        OpVideoAdsCallback run = std::move(mRewardVideoCallback);
        run(showResult == sdk::video::ShowResult::Finished, sdk::video::toString(showResult));
        mRewardVideoCallback = nullptr;
    }
}

}  // namespace game
