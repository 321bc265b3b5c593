#pragma once
// CorvaneAds: the game's one ad service. A single component on an object kept across scene loads
// that owns the primary ads SDK's banner, interstitial and rewarded ad, the video-network adapter
// (CVVideoAds) and all pacing and retry state. The game reaches it only through the static entry
// points below, which forward to the registered instance and do nothing (or answer false) without one.
//
// All of the service's timing is real time since start-up, so retries and scheduled interstitials
// keep running at time scale 0; only the first banner request waits in game time (3 s after start).
// Everything runs on the main thread; SDK event handlers only set flags and counters, and the frame
// hook turns them into time stamps and timed retries. The frame hook costs a few flag tests when idle
// and allocates nothing. What the service decides (an interstitial scheduled or held back, which
// network showed an advert, a timed retry, ...) it tells through decisions(), game/ads/ad_decision.h.
//
// The code is split by concern: corvane_ads_state.cpp (shared state, percentage tests, modes),
// corvane_ads_startup.cpp (hooks), corvane_ads_banner.cpp, corvane_ads_interstitial.cpp (with
// ad_util.h), corvane_ads_reward.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/broadcast.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/ads/ad_decision.h"
#include "sdk/primary_ads.h"

namespace game {

class CVVideoAds;

/// Which network the interstitial and rewarded-video operations use. Unknown is ten on purpose.
enum class OpAdMode : std::int32_t { Mix = 0, PrimaryOnly = 1, VideoOnly = 2, Unknown = 10 };

class CorvaneAds : public engine::Component {
public:
    using CallbackFunc = std::function<void()>;
    /// The game's rewarded-video result: called once, true only when the reward was earned.
    using OnCloseAdCallback = std::function<void(bool bSuccess)>;

    // ---- Instance state. Public so tests and automation can read it; the game uses the static entry points.
    CallbackFunc onRewardFunc;  // primary rewarded ad granted its reward
    CallbackFunc onCloseFunc;   // primary rewarded ad closed
    CallbackFunc mOnInterstitialAdClosedFunc;  // close action of the scheduled interstitial

    // The primary SDK's ad objects; null when there is none. Shared with the SDK, which keeps an
    // object alive while its events are pending (so one replaced inside its own event is safe).
    std::shared_ptr<sdk::primary::BannerView> bannerView;
    std::shared_ptr<sdk::primary::InterstitialAd> interstitial;
    std::shared_ptr<sdk::primary::RewardedAd> rewardBasedVideo;

    /// Paid-edition build setting (editor-set); false in this edition.
    bool isPaidVersion = false;
    /// Banner position build setting (editor-set); the top of the screen.
    sdk::primary::AdPosition m_barPostion = sdk::primary::AdPosition::Top;

    bool isBarLoadError = false;
    bool updateLastLoadBarTime = false;
    float lastLoadBarTime = 0.f;  // real seconds
    int barFailedCount = 0;

    bool isVideoLoadError = false;
    bool updateLastLoadVideoTime = false;
    float lastLoadVideoTime = 0.f;
    int videoFailedCount = 0;

    bool isVideoClosed = false;
    bool updateVideoCloseTime = false;
    float lastVideoCloseTime = 0.f;

    bool isSpotoLoadError = false;
    bool updateLastLoadSpotTime = false;
    float lastLoadSpotTime = 0.f;
    int spotFailedCount = 0;

    std::string appId;
    std::string adBarUnitId;
    std::string adInterstitialUnitId;
    std::string adRewardVideoUnitId;

    engine::Ref<CVVideoAds> m_OpVideoAds;
    OnCloseAdCallback m_OnCloseAdCallback;

    bool bShowInterstitial = false;
    float fShowInterstitial = 0.f;  // real seconds at which the scheduled interstitial is due

    // ---- Shared state, held by the engine's game state (game/game_state.h) and fresh with each engine.
    static engine::Ref<CorvaneAds>& AdInstance();
    static bool& requireConfig();
    static int& s_showAdBar();          // banner percentage, 10
    static int& s_showInterstitial();   // interstitial percentage, 95 (5 in the paid edition)
    static int& s_showVideo();          // video share of s_ShowInterstitialOrVideo, 0
    static bool& sbBarStatus();         // the game wants the banner visible
    static OpAdMode& s_mode();
    static float& LastInterstitialAdClosedTime();  // real seconds; -100 so the first request is never held back
    static int& VideoCheckCount();
    /// What the service decides about interstitial and rewarded requests and timed retries, told
    /// as it decides (in the frame, before the SDKs act on it). Per engine, like the values above:
    /// a watcher may subscribe before the service starts.
    static engine::Broadcast<AdDecision>& decisions();

    // ---- Hooks.
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    // ---- Static entry points (main thread).
    static void AdsBannerShow(bool bShow);
    static void s_ShowBannerView();
    static void s_HideBannerView();

    static void s_ShowInterstitial(float time, CallbackFunc action, bool bForce);

    static void s_ShowRewardVideo(OnCloseAdCallback closeCallback);
    [[nodiscard]] static bool s_IsVideoReady();
    static void s_CheckVideoReady(int count);
    static void s_ShowInterstitialOrVideo(float time, OnCloseAdCallback closeCallback);

    /// The registered service when it is alive, else null.
    [[nodiscard]] static CorvaneAds* live() { return AdInstance().get(); }

    // ---- Banner (main thread).
    /// Replaces the banner: destroys the old one, draws the banner percentage, creates and loads.
    void RequestBanner();
    void HandleOnAdLoaded(sdk::primary::BannerView& sender, const sdk::primary::EventArgs& args);
    void HandleOnAdFailedToLoad(sdk::primary::BannerView& sender, const sdk::primary::AdFailedToLoadEventArgs& args);
    void HandleOnAdOpened(sdk::primary::BannerView& sender, const sdk::primary::EventArgs& args);
    void HandleOnAdClosed(sdk::primary::BannerView& sender, const sdk::primary::EventArgs& args);

    // ---- Interstitial.
    /// Schedules an interstitial `time` real seconds ahead with `action` as its close action.
    /// Inside 15 s of the last interstitial, and not forced, runs `action` at once instead.
    void ShowInterstitial(float time, CallbackFunc action, bool bForce);
    /// Shows an interstitial now, by network mode; runs the close action when nothing showed.
    void ShowInterstitial();
    /// One attempt on one network: true if an advert was handed to the SDK for showing.
    bool ShowInterstitial_Primary();
    bool ShowInterstitial_Video();
    /// Destroys the current primary interstitial (even while loading) and loads a new one.
    void RequestInterstitial();
    void HandleOnInterstitialAdLoaded(sdk::primary::InterstitialAd& sender, const sdk::primary::EventArgs& args);
    void HandleOnInterstitialAdFailedToLoad(sdk::primary::InterstitialAd& sender,
                                            const sdk::primary::AdFailedToLoadEventArgs& args);
    void HandleOnInterstitialAdOpened(sdk::primary::InterstitialAd& sender, const sdk::primary::EventArgs& args);
    void HandleOnInterstitialAdClosed(sdk::primary::InterstitialAd& sender, const sdk::primary::EventArgs& args);

    // ---- Rewarded video.
    /// Drops the current primary rewarded ad (no destroy) and loads a new one.
    void RequestRewardedVideo();
    bool ShowRewardVideo();
    bool ShowRewardVideo_Primary();
    bool ShowRewardVideo_Video();
    [[nodiscard]] bool IsRewardVideoReady() const;
    [[nodiscard]] bool IsRewardVideoReady_Primary() const;
    [[nodiscard]] bool IsRewardVideoReady_Video() const;
    /// Readiness that reloads the primary rewarded ad when it is not loaded.
    bool CheckRewardVideoReady();
    void HandleRewardBasedVideoLoaded(sdk::primary::RewardedAd& sender, const sdk::primary::EventArgs& args);
    void HandleRewardBasedVideoFailedToLoad(sdk::primary::RewardedAd& sender,
                                            const sdk::primary::AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoOpened(sdk::primary::RewardedAd& sender, const sdk::primary::EventArgs& args);
    void HandleRewardBasedVideoRewarded(sdk::primary::RewardedAd& sender, const sdk::primary::Reward& args);
    void HandleRewardBasedVideoClosed(sdk::primary::RewardedAd& sender, const sdk::primary::EventArgs& args);

    /// Pacing gap after an interstitial, real seconds; failed loads are retried this long after
    /// their stamp while the failure count is at most kMaxRetries; a closed rewarded ad reloads after
    /// kRewardReloadSeconds.
    static constexpr float kInterstitialGapSeconds = 15.f;
    static constexpr float kRetrySeconds = 30.f;
    static constexpr int kMaxRetries = 10;
    static constexpr float kRewardReloadSeconds = 10.f;
    static constexpr float kFirstBannerDelaySeconds = 3.f;

private:
    [[gnu::cold]] void RetryBanner();
    /// The rewarded reload, told as a timed retry when it is one (not after a close).
    [[gnu::cold]] void ReloadRewardedVideo();
    [[gnu::cold]] void RetryInterstitial();
    static void tell(AdDecisionKind kind, AdNetworkId network = AdNetworkId::None, AdSlot ad = AdSlot::None,
                     int failures = 0, float due = 0.f);
    static bool s_ShowRewardVideoIfReady(OnCloseAdCallback closeCallback);
    /// A percentage draw: uniform 0..99 from the engine's shared generator.
    static int drawPercent();
    /// Real seconds since start-up.
    static float now();
    engine::Routine RequireConfig();
    engine::Routine DelayRequestBar();
};

}  // namespace game
