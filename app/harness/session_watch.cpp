#include "app/harness/session_watch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/ads/corvane_ads.h"
#include "game/ads/cv_video_ads.h"
#include "game/frontend/cargo_main_menu.h"
#include "game/level/game_menu.h"
#include "sdk/networks.h"

namespace app::session {

namespace {

constexpr const char* kNotReady = "VIDEO IS NOT READY!";
/// How far the scheduled due time may lie from "this frame + the game's 0.1 s" and still be this
/// request's: well under one frame of the fixed step.
constexpr double kDueTolerance = 0.005;
constexpr double kRequestDelay = 0.1;

bool open(const std::vector<Span>& spans) { return !spans.empty() && spans.back().end < 0; }

void follow(std::vector<Span>& spans, bool on, double now) {
    if (on && !open(spans)) spans.push_back(Span{now, -1, {}, {}, false, 0});
    if (!on && open(spans)) spans.back().end = now;
}

bool isRewarded(const sdk::OnScreen& s) {
    return s.kind == "rewarded" || s.kind == game::CVVideoAds::kRewardedVideoPlacement;
}

}  // namespace

SessionWatch::SessionWatch(engine::Engine& engine) : engine_(engine) {}

void SessionWatch::interstitialAsked(const char* why) { asked_ = why; }

void SessionWatch::rewardedOffered() {
    ++counts_.rewardedOffers;
    videoTapped_ = true;
}

void SessionWatch::levelStarted(int level) {
    levels_.push_back(Span{engine_.clock().realtimeSinceStartup, -1, {}, {}, false, level});
}

void SessionWatch::levelEnded(const char* how) {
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
    return kind == game::CVVideoAds::kRewardedVideoPlacement ? &counts_.rewardedVideo : &counts_.video;
}

void SessionWatch::sample() {
    const double now = engine_.clock().realtimeSinceStartup;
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

    if (!asked_.empty()) {
        // A pause press on a level that finished in the same frame asks for nothing.
        if (asked_ != "pause" || paused) {
            ++counts_.interstitialRequests;
            const game::CorvaneAds* ads = game::CorvaneAds::live();
            if (!ads) {
                ++counts_.noService;
            } else if (ads->bShowInterstitial &&
                       std::abs(static_cast<double>(ads->fShowInterstitial) - (now + kRequestDelay)) < kDueTolerance) {
                ++counts_.scheduled;
            } else {
                ++counts_.heldBack;
                marks_.push_back(Mark{now, "heldBack", 0});
            }
        }
        asked_.clear();
    }

    sampleRecords();
    sampleService(now, videoTapped_);
    sampleScreen(now);
    sampleCoins(now, inMenu);
    videoTapped_ = false;
}

void SessionWatch::sampleRecords() {
    const sdk::AdNetworks* n = sdk::AdNetworks::current();
    if (!n) return;
    for (; requestedSeen_ < n->requested().size(); ++requestedSeen_) {
        const sdk::AdRecord& r = n->requested()[requestedSeen_];
        if (LoadCounts* c = countsOf(r.network, r.kind)) ++c->requested;
    }
    for (; loadedSeen_ < n->loaded().size(); ++loadedSeen_) {
        const sdk::AdRecord& r = n->loaded()[loadedSeen_];
        LoadCounts* c = countsOf(r.network, r.kind);
        if (!c) continue;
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
    const auto& events = engine_.events().all();
    for (; eventsSeen_ < events.size(); ++eventsSeen_) {
        const engine::Event& e = events[eventsSeen_];
        if (e.kind == "toast" && e.text("text") == kNotReady) {
            ++counts_.notReady;
            marks_.push_back(Mark{engine_.clock().realtimeSinceStartup, "notReady", 0});
        }
    }
}

void SessionWatch::retried(LoadCounts& kind, const char* name, int failures, double now) {
    ++kind.retries;
    const int slot = &kind == &counts_.banner ? 0 : &kind == &counts_.interstitial ? 1 : 2;
    kind.longestRetryRun = std::max(kind.longestRetryRun, ++retriesSinceLoad_[slot]);
    marks_.push_back(Mark{now, name, failures});
}

void SessionWatch::sampleService(double now, bool videoTapped) {
    const game::CorvaneAds* ads = game::CorvaneAds::live();
    if (!ads) {
        haveService_ = false;
        return;
    }
    const RetryState bar{ads->isBarLoadError, ads->barFailedCount, ads->lastLoadBarTime};
    const RetryState spot{ads->isSpotoLoadError, ads->spotFailedCount, ads->lastLoadSpotTime};
    const RetryState video{ads->isVideoLoadError, ads->videoFailedCount, ads->lastLoadVideoTime};
    // A timed retry clears the error flag and restamps, with the failure count untouched (a load
    // event would have changed it). A show attempt on an unloaded interstitial clears the flag but
    // keeps the stamp; one on an unloaded rewarded ad restamps too, so frames of a video-button
    // press are left out.
    auto retriedNow = [](const RetryState& was, const RetryState& is) {
        return was.error && !is.error && is.failed == was.failed && is.stamp != was.stamp;
    };
    if (haveService_) {
        if (retriedNow(bar_, bar)) retried(counts_.banner, "banner", bar.failed, now);
        if (retriedNow(spot_, spot)) retried(counts_.interstitial, "interstitial", spot.failed, now);
        if (!videoTapped && retriedNow(video_, video)) retried(counts_.rewarded, "rewarded", video.failed, now);
    }
    bar_ = bar;
    spot_ = spot;
    video_ = video;
    haveService_ = true;
}

void SessionWatch::sampleScreen(double now) {
    const sdk::AdNetworks* n = sdk::AdNetworks::current();
    const sdk::OnScreen* s = n ? n->onScreen() : nullptr;
    auto close = [&] {
        std::vector<Span>& spans = screenRewarded_ ? rewarded_ : interstitials_;
        if (!open(spans)) return;
        Span& span = spans.back();
        span.end = now;
        if (n && screenRecord_ < n->shown().size()) span.how = n->shown()[screenRecord_].ended;
        if (screenRewarded_ && span.how == "watched") ++counts_.rewardedWatched;
        screenOn_ = false;
    };
    if (screenOn_ && (!s || s->shownAt != screenShownAt_)) close();
    if (!s || screenOn_) return;
    screenOn_ = true;
    screenShownAt_ = s->shownAt;
    screenRewarded_ = isRewarded(*s);
    screenRecord_ = n->shown().size();
    for (std::size_t i = n->shown().size(); i-- > 0;)
        if (n->shown()[i].network == s->network && n->shown()[i].kind == s->kind && n->shown()[i].id == s->id) {
            screenRecord_ = i;
            break;
        }
    Span span{s->shownAt, -1, s->network, {}, false, 0};
    if (screenRewarded_) {
        ++counts_.rewardedShown;
        rewarded_.push_back(span);
    } else {
        ++counts_.interstitialsShown;
        if (s->network != "primary") ++counts_.fallbacks;
        interstitials_.push_back(span);
    }
}

void SessionWatch::sampleCoins(double now, bool inMenu) {
    if (!inMenu) return;
    const int coins = game::CargoMainMenu::GetTotalCoin();
    if (coins_ >= 0 && coins > coins_) {
        const int earned = coins - coins_;
        counts_.coinsEarned += earned;
        for (int k = 0; k < earned / game::CargoMainMenu::kVideoReward; ++k) {
            ++counts_.rewardsGranted;
            // The reward belongs to the latest view watched to the end that has none yet.
            auto view = std::find_if(rewarded_.rbegin(), rewarded_.rend(), [&](const Span& v) {
                return v.end >= 0 && v.end <= now && v.how == "watched" && !v.granted;
            });
            if (view != rewarded_.rend())
                view->granted = true;
            else
                ++counts_.unmatchedRewards;
        }
    }
    coins_ = coins;
}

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
    for (std::size_t i = 1; i < interstitials_.size(); ++i)
        if (interstitials_[i - 1].end >= 0) best = std::max(best, interstitials_[i].start - interstitials_[i - 1].end);
    return best;
}

double SessionWatch::smallestGap() const {
    double best = -1;
    for (std::size_t i = 1; i < interstitials_.size(); ++i)
        if (interstitials_[i - 1].end >= 0) {
            const double gap = interstitials_[i].start - interstitials_[i - 1].end;
            if (best < 0 || gap < best) best = gap;
        }
    return best;
}

}  // namespace app::session
