/*
 * Turns what a session shows frame by frame into counts, timed spans and marks. Listeners and the
 * player's calls only leave notes between frames (decisions in a list, the reason of an
 * interstitial press), and sample() works them off after the frame, then empties the list. State
 * that lasts, such as a pause or a banner, is followed by comparing each sample with the span left
 * open in its list. The networks' growing records are read through cursors that remember how far
 * the last sample got. finish() closes what is still open, after which the gap figures can be read
 * from the interstitial spans.
 */
#include "app/harness/session_watch.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/ads/corvane_ads.h"
#include "game/ads/cv_video_ads.h"
#include "game/frontend/cargo_main_menu.h"
#include "game/level/game_menu.h"
#include "sdk/networks.h"

namespace app::session {

namespace {

/// Decisions a sample takes without growing its list: a frame holds at most an ask's answer, a
/// show, a rewarded request and a retry of each kind.
constexpr std::size_t kDecisionsPerFrame = 8;

// Looks at the last span only, so a list can have one running span at most and it has to be the
// newest.
bool open(const std::vector<Span>& spans) { return !spans.empty() && spans.back().end < 0; }

// Acts only when the state changes: on at 10.0 and 10.1, then off at 10.2, leaves one span from
// 10.0 to 10.2.
void follow(std::vector<Span>& spans, bool on, double now) {
    if (on && !open(spans)) spans.push_back(Span{now, -1, {}, {}, false, 0});
    if (!on && open(spans)) spans.back().end = now;
}

bool isRewarded(const sdk::OnScreen& s) {
    return s.kind == "rewarded" || s.kind == game::CVVideoAds::kRewardedVideoPlacement;
}

}  // namespace

SessionWatch::SessionWatch(engine::Engine& engine) : engine_(engine) {
    // decided_ is cleared and never shrunk, so this room is reused by every later frame.
    decided_.reserve(kDecisionsPerFrame);
    // The service's decisions are the engine's game state's, there before the service starts.
    decisions_ = game::CorvaneAds::decisions().subscribe([this](const game::AdDecision& d) { heard(d); });
}

// Runs in the middle of the service's frame, so it only stores the decision; counting waits for
// sample().
void SessionWatch::heard(const game::AdDecision& d) { decided_.push_back(d); }

// Holds one press at a time: a second one before the next sample replaces the first. Only whether
// the text is empty matters later, so an empty reason would count as no press.
void SessionWatch::interstitialAsked(const char* why) { asked_ = why; }

void SessionWatch::rewardedOffered() { ++counts_.rewardedOffers; }

// Does not close an earlier level; levelEnded() has to come first, or that span would keep its end
// of -1.
void SessionWatch::levelStarted(int level) {
    levels_.push_back(Span{engine_.clock().realtimeSinceStartup, -1, {}, {}, false, level});
}

void SessionWatch::levelEnded(const char* how) {
    // A second ending for the same level is ignored, so the first verdict stands.
    if (!open(levels_)) return;
    levels_.back().end = engine_.clock().realtimeSinceStartup;
    levels_.back().what = how;
}

LoadCounts* SessionWatch::countsOf(const std::string& network, const std::string& kind) {
    if (network == "primary") {
        if (kind == "banner") return &counts_.banner;
        if (kind == "interstitial") return &counts_.interstitial;
        if (kind == "rewarded") return &counts_.rewarded;
        return nullptr;
    }
    // Any network but the primary lands here, and each of its kinds other than the rewarded
    // placement counts as plain video, so null comes only from an unknown primary kind.
    return kind == game::CVVideoAds::kRewardedVideoPlacement ? &counts_.rewardedVideo : &counts_.video;
}

void SessionWatch::sample() {
    const double now = engine_.clock().realtimeSinceStartup;
    // The whole step goes to the state seen at its end: samples at 5.00 and 5.02 with the pause
    // panel up at the second add 0.02 to the pause time. The first step is measured from 0.
    const double dt = now - last_;
    last_ = now;
    const bool inMenu = engine_.scenes().activeIndex() == 0;
    const game::GameMenu* menu = game::GameMenu::Instance().get();
    const bool paused = menu && menu->pausePanel && menu->pausePanel->activeInHierarchy();
    const sdk::AdNetworks* networks = sdk::AdNetworks::current();
    const bool banner = networks && networks->bannerOnScreen() != 0;

    follow(pauses_, paused, now);
    follow(banners_, banner, now);
    if (inMenu) counts_.menuSeconds += dt;
    if (paused) counts_.pauseSeconds += dt;
    if (banner) {
        counts_.bannerSeconds += dt;
        if (inMenu) counts_.bannerMenuSeconds += dt;
        if (paused) counts_.bannerPauseSeconds += dt;
    }

    // The order matters. Records come before decisions, so a load that succeeded in this frame
    // resets its retry run before a new retry is counted. The screen comes before rewards, so a
    // view that ended in this frame is already closed as watched when its reward looks for it.
    sampleAsk(now);
    sampleRecords();
    sampleDecisions(now);
    sampleScreen(now);
    sampleRewards(now);
    sampleCoins(inMenu);
    decided_.clear();
}

void SessionWatch::sampleAsk(double now) {
    if (asked_.empty()) return;
    using game::AdDecisionKind;
    // Searched from the newest, so the latest answer of the frame is the one that counts.
    auto answer = std::find_if(decided_.rbegin(), decided_.rend(), [](const game::AdDecision& d) {
        return d.kind == AdDecisionKind::InterstitialScheduled || d.kind == AdDecisionKind::InterstitialHeldBack ||
               d.kind == AdDecisionKind::InterstitialNoService;
    });
    if (answer == decided_.rend()) {
        // The press asked for nothing (a pause press on a level that finished in the same frame).
        ++counts_.unanswered;
    } else {
        ++counts_.interstitialRequests;
        if (answer->kind == AdDecisionKind::InterstitialNoService) {
            ++counts_.noService;
        } else if (answer->kind == AdDecisionKind::InterstitialScheduled) {
            ++counts_.scheduled;
        } else {
            ++counts_.heldBack;
            marks_.push_back(Mark{now, "heldBack", 0});
        }
    }
    asked_.clear();
}

void SessionWatch::sampleRecords() {
    const sdk::AdNetworks* n = sdk::AdNetworks::current();
    if (!n) return;
    // The cursor is a member and moves past each record once, so no request is counted twice; this
    // relies on the list only growing.
    for (; requestedSeen_ < n->requested().size(); ++requestedSeen_) {
        const sdk::AdRecord& r = n->requested()[requestedSeen_];
        if (LoadCounts* c = countsOf(r.network, r.kind)) ++c->requested;
    }
    for (; loadedSeen_ < n->loaded().size(); ++loadedSeen_) {
        const sdk::AdRecord& r = n->loaded()[loadedSeen_];
        LoadCounts* c = countsOf(r.network, r.kind);
        if (!c) continue;
        // A failed load leaves the retry run going; only a filled one sets it back to zero.
        if (!r.filled) {
            ++c->failed;
        } else if (c == &counts_.banner) {
            retriesSinceLoad_[0] = 0;
        } else if (c == &counts_.interstitial) {
            retriesSinceLoad_[1] = 0;
        } else if (c == &counts_.rewarded) {
            retriesSinceLoad_[2] = 0;
        }
    }
}

void SessionWatch::retried(LoadCounts& kind, const char* name, int failures, double now) {
    ++kind.retries;
    // The slot is found by address, so `kind` must be the member of counts_ itself and not a copy.
    const int slot = &kind == &counts_.banner ? 0 : &kind == &counts_.interstitial ? 1 : 2;
    // Retry, retry, filled load, retry gives runs of 1, 2 and then 1, and the longest stays 2.
    kind.longestRetryRun = std::max(kind.longestRetryRun, ++retriesSinceLoad_[slot]);
    marks_.push_back(Mark{now, name, failures});
}

void SessionWatch::sampleDecisions(double now) {
    using game::AdDecisionKind;
    using game::AdSlot;
    // Rewarded requests first, then timed retries banner, interstitial, rewarded: the order marks
    // take on the timeline whatever order the service decided in.
    for (const game::AdDecision& d : decided_) {
        if (d.kind == AdDecisionKind::RewardedNotReady) {
            ++counts_.notReady;
            marks_.push_back(Mark{now, "notReady", 0});
        }
    }
    // Holds references into counts_, which retried() needs to tell the kinds apart.
    const struct {
        AdSlot slot;
        LoadCounts& counts;
        const char* name;
    } kinds[] = {{AdSlot::Banner, counts_.banner, "banner"},
                 {AdSlot::Interstitial, counts_.interstitial, "interstitial"},
                 {AdSlot::Rewarded, counts_.rewarded, "rewarded"}};
    for (const auto& kind : kinds)
        for (const game::AdDecision& d : decided_)
            if (d.kind == AdDecisionKind::LoadRetried && d.ad == kind.slot) retried(kind.counts, kind.name, d.failures, now);
    for (const game::AdDecision& d : decided_) {
        if (d.kind == AdDecisionKind::InterstitialShown) {
            ++counts_.interstitialsShown;
            if (d.network != game::AdNetworkId::Primary) ++counts_.fallbacks;
        } else if (d.kind == AdDecisionKind::InterstitialNotShown) {
            ++counts_.nothingToShow;
        } else if (d.kind == AdDecisionKind::RewardedShown) {
            ++counts_.rewardedShown;
        }
    }
}

void SessionWatch::sampleScreen(double now) {
    const sdk::AdNetworks* n = sdk::AdNetworks::current();
    const sdk::OnScreen* s = n ? n->onScreen() : nullptr;
    // Uses the list and record chosen when the advert came up, because `s` may by now be null or
    // the next advert.
    auto close = [&] {
        std::vector<Span>& spans = screenRewarded_ ? rewarded_ : interstitials_;
        if (!open(spans)) return;
        Span& span = spans.back();
        span.end = now;
        if (n && screenRecord_ < n->shown().size()) span.how = n->shown()[screenRecord_].ended;
        if (screenRewarded_ && span.how == "watched") ++counts_.rewardedWatched;
        screenOn_ = false;
    };
    // A different show time means another advert took over between two samples: the old span is
    // closed here and the new one opened below in the same sample.
    if (screenOn_ && (!s || s->shownAt != screenShownAt_)) close();
    if (!s || screenOn_) return;
    screenOn_ = true;
    screenShownAt_ = s->shownAt;
    screenRewarded_ = isRewarded(*s);
    screenRecord_ = n->shown().size();
    // From the newest back, so an advert shown more than once matches its latest showing.
    for (std::size_t i = n->shown().size(); i-- > 0;)
        if (n->shown()[i].network == s->network && n->shown()[i].kind == s->kind && n->shown()[i].id == s->id) {
            screenRecord_ = i;
            break;
        }
    // Starts at the network's own show time, not at the sample that noticed it.
    Span span{s->shownAt, -1, s->network, {}, false, 0};
    (screenRewarded_ ? rewarded_ : interstitials_).push_back(span);
}

void SessionWatch::sampleRewards(double now) {
    for (const game::AdDecision& d : decided_) {
        if (d.kind != game::AdDecisionKind::RewardedAnswered || !d.earned) continue;
        ++counts_.rewardsGranted;
        // The reward belongs to the latest view watched to the end that has none yet.
        auto view = std::find_if(rewarded_.rbegin(), rewarded_.rend(), [&](const Span& v) {
            // `granted` keeps one view from taking two rewards: with two watched views, the first
            // reward goes to the later, the second to the earlier, and a third is unmatched.
            return v.end >= 0 && v.end <= now && v.how == "watched" && !v.granted;
        });
        if (view != rewarded_.rend())
            view->granted = true;
        else
            ++counts_.unmatchedRewards;
    }
}

void SessionWatch::sampleCoins(bool inMenu) {
    if (!inMenu) return;
    const int coins = game::CargoMainMenu::GetTotalCoin();
    // The first reading only sets the base, as coins_ starts at -1. Readings of 100, 150, 120 and
    // 130 add 50, nothing and 10, since a fall just lowers the base.
    if (coins_ >= 0 && coins > coins_) counts_.coinsEarned += coins - coins_;
    coins_ = coins;
}

// Belongs after the last sample: another one would open a new span for a pause or banner still
// showing. An advert cut off here keeps an empty `how`, so it does not count as watched.
void SessionWatch::finish() {
    const double now = engine_.clock().realtimeSinceStartup;
    for (auto* spans : {&pauses_, &banners_, &interstitials_, &rewarded_})
        if (open(*spans)) spans->back().end = now;
    if (open(levels_)) {
        levels_.back().end = now;
        levels_.back().what = "cut";
    }
}

double SessionWatch::largestGap() const {
    double best = -1;
    // Interstitials at 10 to 15, 60 to 65 and 100 to 105 have gaps of 45 and 35; this returns 45.
    for (std::size_t i = 1; i < interstitials_.size(); ++i)
        if (interstitials_[i - 1].end >= 0) best = std::max(best, interstitials_[i].start - interstitials_[i - 1].end);
    return best;
}

double SessionWatch::smallestGap() const {
    double best = -1;
    for (std::size_t i = 1; i < interstitials_.size(); ++i)
        if (interstitials_[i - 1].end >= 0) {
            const double gap = interstitials_[i].start - interstitials_[i - 1].end;
            // A negative best means no gap has been taken yet, so the first one is accepted
            // whatever its size.
            if (best < 0 || gap < best) best = gap;
        }
    return best;
}

}  // namespace app::session
