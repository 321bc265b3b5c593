// Start-up and frame hook of the ad service. The first instance to start becomes the service and
// lives for the run; the frame hook stamps load events, retries failed loads, reloads the
// rewarded ad after a close and fires the scheduled interstitial, all on real time.
#include "engine/core/engine.h"
#include "engine/store/settings.h"
#include "game/ads/ad_conf.h"
#include "game/catalogue/progress_keys.h"
#include "game/ads/corvane_ads.h"
#include "game/ads/cv_video_ads.h"
#include "game/game_state.h"
#include "game/services/corvane_globals.h"

namespace game {

void CorvaneAds::onCreate() {
    if (isPaidVersion) CorvaneGlobals::InitLine("isPaidVersion", "1", 0);
}

void CorvaneAds::onStart() {
    if (live()) {
        // A second copy (say, from a scene) leaves the registered service untouched.
        engine::world().destroy(&object());
        return;
    }
    AdConf& conf = AdConf::Instance();
    appId = conf.appId.RawValue();
    adBarUnitId = conf.adBarUnitId.RawValue();
    adInterstitialUnitId = conf.adInterstitialUnitId.RawValue();
    adRewardVideoUnitId = conf.adRewardVideoUnitId.RawValue();

    AdInstance() = this;
    engine::world().keepAcrossLoads(&object());

    auto& onInitialized = gameState().ads.initComplete;
    if (!onInitialized) onInitialized = [](const sdk::primary::InitializationStatus&) {};
    sdk::primary::initialize(onInitialized);

    m_OpVideoAds = object().addComponent<CVVideoAds>();

    if (!requireConfig()) {
        requireConfig() = true;
        if (engine::settings().getInt(keys::kIsPaidVersion, keys::kIsPaidVersionDefault) != 0) s_showInterstitial() = 5;
        startRoutine(RequireConfig());
    }

    RequestInterstitial();
    RequestRewardedVideo();

    s_showAdBar() = 10;
    sbBarStatus() = false;
    startRoutine(DelayRequestBar());
}

engine::Routine CorvaneAds::RequireConfig() {
    // Configuration is compiled in: no server is asked, and the step ends at once.
    s_showAdBar() = 10;
    co_return;
}

engine::Routine CorvaneAds::DelayRequestBar() {
    co_await engine::seconds(kFirstBannerDelaySeconds);  // game time: held while the time scale is 0
    RequestBanner();
}

void CorvaneAds::onFrame() {
    // 1. Load events only set flags; their time is taken here, so retry delays count from this frame.
    if (updateLastLoadBarTime) {
        lastLoadBarTime = now();
        updateLastLoadBarTime = false;
    }
    if (updateLastLoadVideoTime) {
        lastLoadVideoTime = now();
        updateLastLoadVideoTime = false;
    }
    if (updateLastLoadSpotTime) {
        lastLoadSpotTime = now();
        updateLastLoadSpotTime = false;
    }
    if (updateVideoCloseTime) {
        updateVideoCloseTime = false;
        lastVideoCloseTime = now();
    }

    // 2. Banner retry; the request draws the banner percentage again.
    // The retries themselves are out of line, so the hook stays a few flag tests when nothing is due.
    if (isBarLoadError && barFailedCount <= kMaxRetries && now() - lastLoadBarTime >= kRetrySeconds) RetryBanner();

    // 3. Rewarded reload: after a failure, or after a close.
    if ((isVideoLoadError && videoFailedCount <= kMaxRetries && now() - lastLoadVideoTime >= kRetrySeconds) ||
        (isVideoClosed && now() - lastVideoCloseTime >= kRewardReloadSeconds)) {
        ReloadRewardedVideo();
    }

    // 4. Interstitial retry.
    if (isSpotoLoadError && spotFailedCount <= kMaxRetries && now() - lastLoadSpotTime >= kRetrySeconds)
        RetryInterstitial();

    // 5. The scheduled interstitial, when due.
    if (bShowInterstitial && now() >= fShowInterstitial) {
        bShowInterstitial = false;
        ShowInterstitial();
    }
}

void CorvaneAds::RetryBanner() {
    lastLoadBarTime = now();
    isBarLoadError = false;
    tell(AdDecisionKind::LoadRetried, AdNetworkId::Primary, AdSlot::Banner, barFailedCount);
    RequestBanner();
}

void CorvaneAds::ReloadRewardedVideo() {
    // After a failure it is a timed retry; after a close, a fresh ad.
    if (isVideoLoadError && videoFailedCount <= kMaxRetries && now() - lastLoadVideoTime >= kRetrySeconds)
        tell(AdDecisionKind::LoadRetried, AdNetworkId::Primary, AdSlot::Rewarded, videoFailedCount);
    RequestRewardedVideo();
}

void CorvaneAds::RetryInterstitial() {
    isSpotoLoadError = false;
    lastLoadSpotTime = now();
    tell(AdDecisionKind::LoadRetried, AdNetworkId::Primary, AdSlot::Interstitial, spotFailedCount);
    RequestInterstitial();
}

}  // namespace game
