#pragma once
// SessionWatch: what a simulated player session looked like to the ad service. The service tells
// what it decided (game::CorvaneAds::decisions(): interstitials scheduled, held back inside the
// pacing gap, shown and by which network, rewarded videos shown, not ready and whether their
// reward was earned, timed retries of failed loads), and the watch listens; the rest it takes
// after every frame from the outside — the simulated networks' records, the advert on screen and
// how it ended, the banner, the in-level pause panel and the coin balance (which the session
// check holds against the rewards granted). It never calls the service or the networks, so watching changes nothing of
// what it watches.
//
// Interstitial requests are the game's (pause, menu, next, restart): the player says when it
// pressed such a button, and the service's answer (scheduled, held back, no service running)
// comes in the frame after, when the press is carried out; a press with no answer asked for
// nothing. The decisions of a frame are kept until the sample after it and counted there, in
// a fixed order, so a session's counts and timeline do not depend on the order the service
// decides in within a frame.
// Cost per frame: a few field reads and comparisons; records are appended only when something
// happens, and hearing a decision allocates nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/broadcast.h"
#include "game/ads/ad_decision.h"

namespace engine {
class Engine;
}

namespace app::session {

/// A stretch of the session, real seconds since start-up.
struct Span {
    double start = 0;
    double end = -1;  ///< -1 while it lasts
    std::string what;  ///< levels: "complete", "failed", "abandoned", "cut"; adverts: the network
    std::string how;   ///< full-screen adverts: how they ended ("watched", "skipped", ...)
    bool granted = false;  ///< rewarded views: the reward came
    int level = 0;         ///< levels: the level as the menu numbers it (1 is the first)
};

/// A moment of the session.
struct Mark {
    double at = 0;
    std::string what;
    int failures = 0;  ///< retries: the kind's consecutive failed loads the service counted when it retried
};

struct LoadCounts {
    int requested = 0;
    int failed = 0;
    int retries = 0;            ///< the service's timed retries (primary kinds only)
    int longestRetryRun = 0;    ///< most timed retries between two successful loads
};

struct Counts {
    int interstitialRequests = 0;
    int heldBack = 0;        ///< inside the pacing gap: no advert
    int noService = 0;       ///< before the ad service started
    int scheduled = 0;
    int unanswered = 0;      ///< presses that asked for nothing (not requests): the game did not pass them on
    int interstitialsShown = 0;  ///< handed to a network for showing
    int fallbacks = 0;       ///< shown by the video network
    int nothingToShow = 0;   ///< came due with no network showing one
    int rewardedOffers = 0;  ///< presses of the showroom's video button
    int notReady = 0;        ///< "VIDEO IS NOT READY!"
    int rewardedShown = 0;   ///< handed to a network for showing
    int rewardedWatched = 0;
    int rewardsGranted = 0;  ///< rewarded videos the service answered with the reward earned
    int coinsEarned = 0;     ///< the coin balance's rise, read in the menu
    int unmatchedRewards = 0;  ///< rewards the service granted with no rewarded view watched to the end before them
    double menuSeconds = 0, pauseSeconds = 0, bannerMenuSeconds = 0, bannerPauseSeconds = 0, bannerSeconds = 0;
    LoadCounts banner, interstitial, rewarded, video, rewardedVideo;
};

class SessionWatch {
public:
    explicit SessionWatch(engine::Engine& engine);

    /// The player pressed a button that asks for an interstitial (`why`: "pause", "menu", "next",
    /// "restart"); the next sample tells what the service made of it. A press counts as a request
    /// only when the game passed it on (a pause press on a level already finished asks for nothing).
    void interstitialAsked(const char* why);
    /// The player pressed the showroom's video button.
    void rewardedOffered();
    /// A level came on screen: `level` as the menu numbers it.
    void levelStarted(int level);
    /// The level on screen ended for the player: "complete", "failed" or "abandoned".
    void levelEnded(const char* how);

    /// After every frame.
    void sample();
    /// Closes what is still open at the end of the session.
    void finish();

    [[nodiscard]] const Counts& counts() const { return counts_; }
    [[nodiscard]] const std::vector<Span>& levels() const { return levels_; }
    [[nodiscard]] const std::vector<Span>& pauses() const { return pauses_; }
    [[nodiscard]] const std::vector<Span>& banners() const { return banners_; }
    [[nodiscard]] const std::vector<Span>& interstitials() const { return interstitials_; }
    [[nodiscard]] const std::vector<Span>& rewardedViews() const { return rewarded_; }
    /// Timed retries ("banner", "interstitial", "rewarded"), held-back requests ("heldBack") and
    /// rewarded offers with nothing ready ("notReady").
    [[nodiscard]] const std::vector<Mark>& marks() const { return marks_; }
    /// Real seconds between the end of one interstitial and the start of the next: the largest and
    /// the smallest; -1 with fewer than two.
    [[nodiscard]] double largestGap() const;
    [[nodiscard]] double smallestGap() const;

private:
    void heard(const game::AdDecision& d);
    void sampleAsk(double now);
    void sampleDecisions(double now);
    void sampleRecords();
    void sampleScreen(double now);
    void sampleRewards(double now);
    void sampleCoins(bool inMenu);
    void retried(LoadCounts& kind, const char* name, int failures, double now);
    LoadCounts* countsOf(const std::string& network, const std::string& kind);

    engine::Engine& engine_;
    Counts counts_;
    std::vector<Span> levels_, pauses_, banners_, interstitials_, rewarded_;
    std::vector<Mark> marks_;
    std::string asked_;            // an interstitial button pressed before this frame
    std::vector<game::AdDecision> decided_;  // what the service decided since the last sample
    double last_ = 0;              // realtime of the previous sample
    int retriesSinceLoad_[3] = {0, 0, 0};  // banner, interstitial, rewarded
    std::size_t loadedSeen_ = 0, requestedSeen_ = 0;
    bool screenOn_ = false;
    double screenShownAt_ = -1;
    std::size_t screenRecord_ = 0;  // index of the shown record of the advert on screen
    bool screenRewarded_ = false;
    int coins_ = -1;
    engine::Broadcast<game::AdDecision>::Subscription decisions_;  // last: goes first
};

}  // namespace app::session
