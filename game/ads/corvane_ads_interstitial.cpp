// Interstitials: one schedule slot with one close action, the 15-second pacing gap, a percentage
// draw at each show, and in Mix a fallback from the primary interstitial to the video network.
#include "engine/core/engine.h"
#include "game/ads/corvane_ads.h"
#include "game/ads/cv_video_ads.h"

namespace game {

namespace primary = sdk::primary;

void CorvaneAds::s_ShowInterstitial(float time, CallbackFunc action, bool bForce) {
    // With no live service the action is dropped without being run.
    if (CorvaneAds* ads = live())
        ads->ShowInterstitial(time, std::move(action), bForce);
    else
        tell(AdDecisionKind::InterstitialNoService, AdNetworkId::None, AdSlot::Interstitial);
}

void CorvaneAds::ShowInterstitial(float time, CallbackFunc action, bool bForce) {
    // With the last stamp at 100 s, an unforced request at 110 s is held back (10 < 15) and one at
    // 115 s is scheduled.
    if (!bForce && now() - LastInterstitialAdClosedTime() < kInterstitialGapSeconds) {
        // Too soon after the last one: no advert. A slot already scheduled stays, without its action.
        mOnInterstitialAdClosedFunc = nullptr;
        tell(AdDecisionKind::InterstitialHeldBack, AdNetworkId::None, AdSlot::Interstitial);
        if (action) action();
        return;
    }
    // There is one slot, so a later accepted request overwrites the due time and the close action;
    // the earlier action then does not run.
    bShowInterstitial = true;
    fShowInterstitial = now() + time;
    mOnInterstitialAdClosedFunc = std::move(action);
    tell(AdDecisionKind::InterstitialScheduled, AdNetworkId::None, AdSlot::Interstitial, 0, fShowInterstitial);
}

void CorvaneAds::ShowInterstitial() {
    bool shown = false;
    switch (s_mode()) {
        case OpAdMode::Mix:
            // The video network is tried whenever the primary attempt returns false, a lost draw
            // included, and it then makes a draw of its own.
            shown = ShowInterstitial_Primary() || ShowInterstitial_Video();
            break;
        case OpAdMode::PrimaryOnly:
            shown = ShowInterstitial_Primary();
            break;
        case OpAdMode::VideoOnly:
            shown = ShowInterstitial_Video();
            break;
        // Unknown reaches no network, so it counts as not shown and the close action still runs
        // below.
        default:
            break;
    }
    if (!shown) tell(AdDecisionKind::InterstitialNotShown, AdNetworkId::None, AdSlot::Interstitial);
    if (!shown && mOnInterstitialAdClosedFunc) {
        // A copy runs: the action may schedule again, and the field is cleared after it returns.
        CallbackFunc action = mOnInterstitialAdClosedFunc;
        action();
        mOnInterstitialAdClosedFunc = nullptr;
    }
}

bool CorvaneAds::ShowInterstitial_Primary() {
    if (interstitial && interstitial->isLoaded()) {
        // A failed draw keeps the loaded interstitial for a later attempt.
        if (drawPercent() > s_showInterstitial()) return false;
        // Stamped at the show as well as at the close, so the gap already holds back unforced
        // requests while the advert is up.
        LastInterstitialAdClosedTime() = now();
        tell(AdDecisionKind::InterstitialShown, AdNetworkId::Primary, AdSlot::Interstitial);
        interstitial->show();
        return true;
    }
    // A new load starts here, so the old failure must not also trigger a timed retry. This attempt
    // still fails; the new advert serves a later one.
    isSpotoLoadError = false;
    RequestInterstitial();
    return false;
}

bool CorvaneAds::ShowInterstitial_Video() {
    CVVideoAds* video = m_OpVideoAds.get();
    if (!video || !video->IsVideoAdReady()) return false;
    if (drawPercent() > s_showInterstitial()) return false;
    // Stays empty when no close action is pending now, so an action set while the video plays is
    // not run by this video.
    CallbackFunc forward;
    if (mOnInterstitialAdClosedFunc) {
        // Runs whatever close action is pending when the video finishes, not the one pending now.
        engine::Ref<CorvaneAds> self(this);
        forward = [self] {
            CorvaneAds* ads = self.get();
            if (ads && ads->mOnInterstitialAdClosedFunc) {
                CallbackFunc action = ads->mOnInterstitialAdClosedFunc;
                action();
            }
        };
    }
    // Told before the hand-over, so watchers hear of the show ahead of anything the video network
    // calls back.
    tell(AdDecisionKind::InterstitialShown, AdNetworkId::Video, AdSlot::Interstitial);
    (void)video->ShowVideoAd(std::move(forward));
    return true;
}

void CorvaneAds::RequestInterstitial() {
    if (interstitial) {
        interstitial->destroy();
        interstitial.reset();
    }
    interstitial = std::make_shared<primary::InterstitialAd>(adInterstitialUnitId);
    engine::Ref<CorvaneAds> self(this);
    interstitial->onAdLoaded += [self](primary::InterstitialAd& s, const primary::EventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleOnInterstitialAdLoaded(s, a);
    };
    interstitial->onAdFailedToLoad += [self](primary::InterstitialAd& s, const primary::AdFailedToLoadEventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleOnInterstitialAdFailedToLoad(s, a);
    };
    interstitial->onAdOpening += [self](primary::InterstitialAd& s, const primary::EventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleOnInterstitialAdOpened(s, a);
    };
    interstitial->onAdClosed += [self](primary::InterstitialAd& s, const primary::EventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleOnInterstitialAdClosed(s, a);
    };
    // Loading starts last, once the handlers are attached, so no load result can arrive unheard.
    interstitial->loadAd(primary::AdRequest::Builder().build());
}

void CorvaneAds::HandleOnInterstitialAdLoaded(primary::InterstitialAd&, const primary::EventArgs&) {
    isSpotoLoadError = false;
    // Only asks for a stamp; the frame hook turns the flag into the time that retries are measured
    // from.
    updateLastLoadSpotTime = true;
    spotFailedCount = 0;
}

void CorvaneAds::HandleOnInterstitialAdFailedToLoad(primary::InterstitialAd&, const primary::AdFailedToLoadEventArgs&) {
    isSpotoLoadError = true;
    updateLastLoadSpotTime = true;
    // Counts failures in a row, since a successful load sets it back to 0. Timed retries go on
    // while it is at most 10, so the eleventh failure stops them.
    ++spotFailedCount;
}

void CorvaneAds::HandleOnInterstitialAdOpened(primary::InterstitialAd&, const primary::EventArgs&) {}

void CorvaneAds::HandleOnInterstitialAdClosed(primary::InterstitialAd&, const primary::EventArgs&) {
    // Stamped before the action runs, so an unforced request made inside the action falls in the
    // gap and is held back.
    LastInterstitialAdClosedTime() = now();
    if (mOnInterstitialAdClosedFunc) {
        // The copy keeps the running function alive, because a request made inside the action
        // assigns to the field.
        CallbackFunc action = mOnInterstitialAdClosedFunc;
        action();
        mOnInterstitialAdClosedFunc = nullptr;
    }
    // Replaces the closed advert so the next show can find one loaded. This destroys the sender
    // inside its own event, which works because the SDK shares ownership of it.
    RequestInterstitial();
}

}  // namespace game
