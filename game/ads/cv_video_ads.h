#pragma once
// CVVideoAds: the thin component through which the ad service uses the video ads SDK. It starts the
// SDK with the app's game id, listens to it, shows the plain video (the fallback interstitial) and
// the rewarded video, and turns the SDK's finish notification into one call of the caller's
// callback. The ad service adds it to its own object at start; nothing else creates it.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "sdk/video_ads.h"

namespace game {

class CVVideoAds : public engine::Component, public sdk::video::Listener {
public:
    /// Rewarded-video result: bSuccess only for a finished video; msg is the SDK result's name.
    using OpVideoAdsCallback = std::function<void(bool bSuccess, const std::string& msg)>;

    /// Placement names as the video ads service is configured.
    static constexpr const char* kVideoPlacement = "video";
    static constexpr const char* kRewardedVideoPlacement = "rewardedVideo";

    /// Runs when the current "video" placement finishes, whatever its result; empty when none is armed.
    std::function<void()> mOnInterstitialAdClosedFunc;
    /// Runs when the current "rewardedVideo" placement finishes; empty when none is armed.
    OpVideoAdsCallback mRewardVideoCallback;

    /// Shows "video" if the SDK's default placement is ready; `onClosed` (may be empty) then runs
    /// when it finishes, replacing any callback armed before. False, changing nothing, when not ready.
    bool ShowVideoAd(std::function<void()> onClosed);
    /// The SDK's readiness of its default placement.
    [[nodiscard]] bool IsVideoAdReady() const;
    /// Shows "rewardedVideo" if it is ready; `callback` (may be empty) gets its result once.
    bool ShowRewardVideo(OpVideoAdsCallback callback);
    [[nodiscard]] bool IsRewardVideoReady() const;

    /// Starts the SDK (unless the platform does not support it) with the game id from AdConf.
    void onStart() override;

    // sdk::video::Listener
    void OnVideoAdsReady(const std::string& placementId) override;
    void OnVideoAdsDidError(const std::string& message) override;
    void OnVideoAdsDidStart(const std::string& placementId) override;
    void OnVideoAdsDidFinish(const std::string& placementId, sdk::video::ShowResult showResult) override;
};

}  // namespace game
