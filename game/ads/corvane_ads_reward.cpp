// Rewarded video: the primary rewarded ad when loaded, else (in Mix) the video network's rewarded
// video. The game's callback hears once whether the reward was earned; never when nothing showed.
// A request while a video is on screen hears "no reward" at once.
#include <memory>

#include "engine/core/engine.h"
#include "game/ads/corvane_ads.h"
#include "game/ads/cv_video_ads.h"
#include "game/game_state.h"
#include "game/services/bubble_info_ugui.h"

namespace game {

namespace primary = sdk::primary;

/// One successful show: the game's callback, called once, and whether the primary ad granted its reward.
struct RewardShow {
    CorvaneAds::OnCloseAdCallback closeCallback;
    bool rewarded = false;
    bool answered = false;
    void answer(bool earned) {
        if (answered) return;  // a close after a finish, or a stray second close, calls nothing
        answered = true;
        AdDecision told{AdDecisionKind::RewardedAnswered, AdNetworkId::None, AdSlot::Rewarded};
        told.earned = earned;
        told.at = static_cast<float>(engine::time().realtimeSinceStartup);
        CorvaneAds::decisions().publish(told);
        if (closeCallback) {
            const CorvaneAds::OnCloseAdCallback f = std::move(closeCallback);
            f(earned);
        }
    }
};
// The show on screen until its callback is answered is GameState::Ads::showing. The service's
// handlers own the record, so it expires with the service.

void CorvaneAds::s_ShowRewardVideo(OnCloseAdCallback closeCallback) {
    if (s_ShowRewardVideoIfReady(std::move(closeCallback))) return;
    tell(AdDecisionKind::RewardedNotReady, AdNetworkId::None, AdSlot::Rewarded);
    BubbleInfoUGUI::s_ShowText("VIDEO IS NOT READY!");
}

bool CorvaneAds::s_ShowRewardVideoIfReady(OnCloseAdCallback closeCallback) {
    CorvaneAds* ads = live();
    if (!ads || !ads->IsRewardVideoReady()) return false;
    if (auto showing = gameState().ads.showing.lock(); showing && !showing->answered) {
        // One video at a time: replacing the handlers of the one on screen would hand its close to
        // this request and leave its own caller unanswered. This request hears "no reward" now.
        tell(AdDecisionKind::RewardedBusy, AdNetworkId::None, AdSlot::Rewarded);
        if (closeCallback) closeCallback(false);
        return true;
    }
    auto record = std::make_shared<RewardShow>();
    record->closeCallback = std::move(closeCallback);
    // These stay installed after use, until the next show replaces them.
    ads->onRewardFunc = [record] { record->rewarded = true; };
    ads->onCloseFunc = [record] { record->answer(record->rewarded); };
    ads->m_OnCloseAdCallback = [record](bool bSuccess) { record->answer(bSuccess); };
    if (ads->ShowRewardVideo()) gameState().ads.showing = record;
    return true;
}

bool CorvaneAds::s_IsVideoReady() {
    CorvaneAds* ads = live();
    return ads && ads->IsRewardVideoReady();
}

void CorvaneAds::s_CheckVideoReady(int count) {
    if (++VideoCheckCount() <= count) return;
    VideoCheckCount() = 0;
    if (CorvaneAds* ads = live()) (void)ads->CheckRewardVideoReady();
}

void CorvaneAds::s_ShowInterstitialOrVideo(float time, OnCloseAdCallback closeCallback) {
    if (drawPercent() < s_showVideo() && s_ShowRewardVideoIfReady(std::move(closeCallback))) return;
    s_ShowInterstitial(time, nullptr, false);
}

bool CorvaneAds::ShowRewardVideo() {
    switch (s_mode()) {
        case OpAdMode::Mix:
            return ShowRewardVideo_Primary() || ShowRewardVideo_Video();
        case OpAdMode::PrimaryOnly:
            return ShowRewardVideo_Primary();
        case OpAdMode::VideoOnly:
            return ShowRewardVideo_Video();
        default:
            return false;
    }
}

bool CorvaneAds::ShowRewardVideo_Primary() {
    if (IsRewardVideoReady_Primary()) {
        tell(AdDecisionKind::RewardedShown, AdNetworkId::Primary, AdSlot::Rewarded);
        rewardBasedVideo->show();
        return true;
    }
    RequestRewardedVideo();
    return false;
}

bool CorvaneAds::ShowRewardVideo_Video() {
    CVVideoAds* video = m_OpVideoAds.get();
    if (!video) return false;
    engine::Ref<CorvaneAds> self(this);
    const bool shown = video->ShowRewardVideo([self](bool bSuccess, const std::string&) {
        CorvaneAds* ads = self.get();
        if (ads && ads->m_OnCloseAdCallback) {
            OnCloseAdCallback callback = ads->m_OnCloseAdCallback;
            callback(bSuccess);
        }
    });
    if (shown) tell(AdDecisionKind::RewardedShown, AdNetworkId::Video, AdSlot::Rewarded);
    return shown;
}

bool CorvaneAds::IsRewardVideoReady_Primary() const { return rewardBasedVideo && rewardBasedVideo->isLoaded(); }

bool CorvaneAds::IsRewardVideoReady_Video() const {
    const CVVideoAds* video = m_OpVideoAds.get();
    return video && video->IsRewardVideoReady();
}

bool CorvaneAds::IsRewardVideoReady() const {
    switch (s_mode()) {
        case OpAdMode::Mix:
            return IsRewardVideoReady_Primary() || IsRewardVideoReady_Video();
        case OpAdMode::PrimaryOnly:
            return IsRewardVideoReady_Primary();
        case OpAdMode::VideoOnly:
            return IsRewardVideoReady_Video();
        default:
            return false;
    }
}

bool CorvaneAds::CheckRewardVideoReady() {
    switch (s_mode()) {
        case OpAdMode::Mix:
            if (IsRewardVideoReady_Primary()) return true;
            RequestRewardedVideo();
            return IsRewardVideoReady_Video();
        case OpAdMode::PrimaryOnly:
            if (IsRewardVideoReady_Primary()) return true;
            RequestRewardedVideo();
            return false;
        case OpAdMode::VideoOnly:
            return IsRewardVideoReady_Video();
        default:
            return false;
    }
}

void CorvaneAds::RequestRewardedVideo() {
    isVideoLoadError = false;
    lastLoadVideoTime = now();
    isVideoClosed = false;
    lastVideoCloseTime = now();

    // The old ad is dropped without a destroy. The SDK keeps it while its events are pending, and
    // its subscriptions stay: events it still delivers reach the handlers below.
    rewardBasedVideo = std::make_shared<primary::RewardedAd>(adRewardVideoUnitId);
    engine::Ref<CorvaneAds> self(this);
    rewardBasedVideo->onAdLoaded += [self](primary::RewardedAd& s, const primary::EventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleRewardBasedVideoLoaded(s, a);
    };
    rewardBasedVideo->onAdFailedToLoad += [self](primary::RewardedAd& s, const primary::AdFailedToLoadEventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleRewardBasedVideoFailedToLoad(s, a);
    };
    rewardBasedVideo->onAdOpening += [self](primary::RewardedAd& s, const primary::EventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleRewardBasedVideoOpened(s, a);
    };
    rewardBasedVideo->onUserEarnedReward += [self](primary::RewardedAd& s, const primary::Reward& r) {
        if (CorvaneAds* ads = self.get()) ads->HandleRewardBasedVideoRewarded(s, r);
    };
    rewardBasedVideo->onAdClosed += [self](primary::RewardedAd& s, const primary::EventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleRewardBasedVideoClosed(s, a);
    };
    rewardBasedVideo->loadAd(primary::AdRequest::Builder().build());
}

void CorvaneAds::HandleRewardBasedVideoLoaded(primary::RewardedAd&, const primary::EventArgs&) {
    isVideoLoadError = false;
    updateLastLoadVideoTime = true;
    videoFailedCount = 0;
}

void CorvaneAds::HandleRewardBasedVideoFailedToLoad(primary::RewardedAd&, const primary::AdFailedToLoadEventArgs&) {
    isVideoLoadError = true;
    updateLastLoadVideoTime = true;
    ++videoFailedCount;
}

void CorvaneAds::HandleRewardBasedVideoOpened(primary::RewardedAd&, const primary::EventArgs&) {}

void CorvaneAds::HandleRewardBasedVideoRewarded(primary::RewardedAd&, const primary::Reward&) {
    if (onRewardFunc) {
        CallbackFunc f = onRewardFunc;
        f();
    }
}

void CorvaneAds::HandleRewardBasedVideoClosed(primary::RewardedAd&, const primary::EventArgs&) {
    if (onCloseFunc) {
        // A copy runs: the game's callback may start another show, which replaces onCloseFunc.
        CallbackFunc f = onCloseFunc;
        f();
    }
    isVideoClosed = true;
    updateVideoCloseTime = true;
}

}  // namespace game
