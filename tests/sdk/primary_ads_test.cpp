// The primary ads SDK over the simulated network: when events arrive, what loads and shows do,
// how viewers end full-screen adverts, and that outcomes are fixed by the seed.
#include <memory>

#include "sdk/primary_ads.h"
#include "tests/sdk/sdk_fixture.h"

using namespace sdk::primary;
using sdktest::SdkTest;

namespace {

// Runs the primary ads objects against the simulated networks and checks which events arrive, in
// what order and at which frame. A typical test configures the networks, makes an advert object,
// attaches listen() to it, calls loadAd and runs frames until the outcome is delivered. Seen
// collects event names in order of arrival, so one comparison of its list covers both what
// happened and what did not. Shows and endings are also checked from the networks' side, through
// onScreen(), shown() and bannerOnScreen(). The last tests build engines of their own, to control
// the seed or to leave the networks out.
struct Seen {
    std::vector<std::string> events;
};

// Attaches handlers that append each event's name to `seen`. They hold it by reference, so it must
// outlive any delivery to the advert. The reward handler sits behind if constexpr so that advert
// types without that event still compile.
template <class Ad>
void listen(Ad& ad, Seen& seen) {
    ad.onAdLoaded += [&](Ad&, const EventArgs&) { seen.events.push_back("loaded"); };
    ad.onAdFailedToLoad += [&](Ad&, const AdFailedToLoadEventArgs& a) { seen.events.push_back("failed:" + a.message); };
    ad.onAdOpening += [&](Ad&, const EventArgs&) { seen.events.push_back("opening"); };
    ad.onAdClosed += [&](Ad&, const EventArgs&) { seen.events.push_back("closed"); };
    if constexpr (std::is_same_v<Ad, RewardedAd>)
        ad.onUserEarnedReward += [&](Ad&, const Reward&) { seen.events.push_back("reward"); };
}

class PrimaryAds : public SdkTest {};

TEST_F(PrimaryAds, EventsArriveAtPlatformMessagesOfALaterFrameNeverInsideTheCall) {
    configure(R"({"latency": 0})");
    auto ad = std::make_shared<InterstitialAd>("unit");
    Seen seen;
    listen(*ad, seen);
    // A handler that loads again must not get the second event within the same delivery.
    int loads = 0;
    std::int64_t firstFrame = 0, secondFrame = 0;
    // Loads again from inside the first delivery. With zero latency the new result is due at once,
    // so the frame numbers show that it still waits for the next frame. The count stops a third
    // load from being asked for.
    ad->onAdLoaded += [&](InterstitialAd& a, const EventArgs&) {
        (++loads == 1 ? firstFrame : secondFrame) = engine.clock().frameCount;
        if (loads == 1) a.loadAd(AdRequest::Builder().build());
    };
    ad->loadAd(AdRequest::Builder().build());
    EXPECT_TRUE(seen.events.empty()) << "nothing is delivered inside loadAd";
    engine.frame();
    EXPECT_EQ(loads, 1);
    engine.frame();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(secondFrame, firstFrame + 1);
}

TEST_F(PrimaryAds, LoadLatencyCountsRealTimeAndScriptedOutcomesComeFirst) {
    configure(R"({"kinds": {"rewarded": {"latency": 0.5}}, "script": {"rewarded": ["fail", "fill"]}})");
    engine.clock().timeScale = 0;  // real time runs on regardless
    auto ad = std::make_shared<RewardedAd>("unit");
    Seen seen;
    listen(*ad, seen);
    const double asked = now();
    ad->loadAd(AdRequest::Builder().build());
    ASSERT_TRUE(runUntil([&] { return !seen.events.empty(); }));
    EXPECT_GE(now(), asked + 0.5);
    // The result is seen at the first frame after it falls due, so up to a frame late. The limit
    // allows one and a half frames at 60 a second: 0.5 + 0.025 seconds.
    EXPECT_LT(now(), asked + 0.5 + 1.5 / 60);
    EXPECT_EQ(seen.events, std::vector<std::string>{"failed:no fill"});
    EXPECT_FALSE(ad->isLoaded());
    ad->loadAd(AdRequest::Builder().build());
    ASSERT_TRUE(runUntil([&] { return seen.events.size() == 2; }));
    EXPECT_EQ(seen.events.back(), "loaded");
    EXPECT_TRUE(ad->isLoaded());
}

TEST_F(PrimaryAds, AnEmptyUnitIdNeverFills) {
    configure(R"({"latency": 0})");
    auto ad = std::make_shared<InterstitialAd>("");
    Seen seen;
    listen(*ad, seen);
    ad->loadAd(AdRequest::Builder().build());
    frames(2);
    EXPECT_EQ(seen.events, std::vector<std::string>{"failed:no ad unit id"});
}

TEST_F(PrimaryAds, ViewersEndFullScreenAdvertsAsConfigured) {
    struct Case {
        const char* viewer;
        double leavesAfter;  // seconds on screen
        std::vector<std::string> events;
        const char* ended;
    };
    // "watch" runs the full advertSeconds of 5 and alone pays the reward; "close" and "skip" leave
    // after leaveAfter, 2 seconds. "fail" ends at once but still reports opening and closed, so a
    // game that waits for closed can go on.
    const std::vector<Case> cases = {
        {"watch", 5, {"loaded", "opening", "reward", "closed"}, "watched"},
        {"close", 2, {"loaded", "opening", "closed"}, "closed"},
        {"skip", 2, {"loaded", "opening", "closed"}, "skipped"},
        {"fail", 0, {"loaded", "opening", "closed"}, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer);
        // The cases share one set of networks, so old records must go for shown() to hold exactly
        // one entry below.
        nets.clearRecords();
        configure(std::string(R"({"latency": 0, "advertSeconds": 5, "leaveAfter": 2, "viewer": ")") + c.viewer + "\"}");
        auto ad = std::make_shared<RewardedAd>("unit");
        Seen seen;
        listen(*ad, seen);
        ad->loadAd(AdRequest::Builder().build());
        engine.frame();
        const double shownAt = now();
        ad->show();
        EXPECT_FALSE(ad->isLoaded()) << "a shown advert is used up";
        ASSERT_NE(nets.onScreen(), nullptr);
        ASSERT_TRUE(runUntil([&] { return !seen.events.empty() && seen.events.back() == "closed"; }));
        EXPECT_NEAR(now() - shownAt, c.leavesAfter, 1.5 / 60);
        EXPECT_EQ(seen.events, c.events);
        EXPECT_EQ(nets.onScreen(), nullptr);
        ASSERT_EQ(nets.shown().size(), 1u);
        EXPECT_EQ(nets.shown()[0].ended, c.ended);
    }
}

TEST_F(PrimaryAds, AWaitingAdvertStaysUntilEndedAndPaysOnlyWhenFinished) {
    configure(R"({"latency": 0, "viewer": "wait"})");
    for (auto [action, paid] : {std::pair{sdk::EndAction::Close, false}, {sdk::EndAction::Finish, true}}) {
        auto ad = std::make_shared<RewardedAd>("unit");
        Seen seen;
        listen(*ad, seen);
        ad->loadAd(AdRequest::Builder().build());
        engine.frame();
        ad->show();
        frames(600);
        EXPECT_NE(nets.onScreen(), nullptr) << "ten seconds later it is still up";
        EXPECT_TRUE(nets.endAdvert(action));
        EXPECT_EQ(seen.events.back(), "opening") << "ending it reports at the next platform messages";
        engine.frame();
        EXPECT_EQ(seen.events.back(), "closed");
        EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), "reward"), paid ? 1 : 0);
    }
    EXPECT_FALSE(nets.endAdvert(sdk::EndAction::Finish)) << "nothing is on screen any more";
}

TEST_F(PrimaryAds, ShowIsIgnoredWhenNotLoadedOrWhileAnotherAdvertIsUp) {
    configure(R"({"latency": 0, "viewer": "wait"})");
    auto a = std::make_shared<InterstitialAd>("unit");
    auto b = std::make_shared<InterstitialAd>("unit");
    Seen seenA, seenB;
    listen(*a, seenA);
    listen(*b, seenB);
    a->show();
    frames(2);
    EXPECT_TRUE(seenA.events.empty());
    EXPECT_EQ(nets.onScreen(), nullptr);
    a->loadAd(AdRequest::Builder().build());
    b->loadAd(AdRequest::Builder().build());
    engine.frame();
    a->show();
    // `a` took the screen inside its own show(), with no frame needed, so this call is dropped
    // rather than queued.
    b->show();
    engine.frame();
    EXPECT_EQ(seenB.events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(b->isLoaded()) << "the ignored show leaves it loaded";
    ASSERT_NE(nets.onScreen(), nullptr);
    EXPECT_EQ(nets.onScreen()->id, a->id());
}

TEST_F(PrimaryAds, ADroppedObjectStillReportsAndADestroyedOneDoesNot) {
    configure(R"({"latency": 0.2})");
    Seen dropped, destroyed;
    {
        // The only pointer held here goes away at the end of the block, before the 0.2 second
        // latency is over. The handlers must still run after that, which is why `dropped` is
        // declared outside the block.
        auto ad = std::make_shared<RewardedAd>("unit");
        listen(*ad, dropped);
        ad->loadAd(AdRequest::Builder().build());
    }
    auto gone = std::make_shared<InterstitialAd>("unit");
    listen(*gone, destroyed);
    gone->loadAd(AdRequest::Builder().build());
    gone->destroy();
    frames(30);
    EXPECT_EQ(dropped.events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(destroyed.events.empty());
    EXPECT_EQ(nets.pendingEvents(), 0u);
}

TEST_F(PrimaryAds, ANewLoadSupersedesTheOneInFlight) {
    configure(R"({"latency": 0.2, "script": {"interstitial": ["fail", "fill"]}})");
    auto ad = std::make_shared<InterstitialAd>("unit");
    Seen seen;
    listen(*ad, seen);
    ad->loadAd(AdRequest::Builder().build());
    engine.frame();
    // The first load has used up the scripted "fail" and this one gets "fill". Were both
    // delivered, "failed:no fill" would be in the list as well; the thirty frames below, half a
    // second, give each time to arrive.
    ad->loadAd(AdRequest::Builder().build());
    frames(30);
    EXPECT_EQ(seen.events, std::vector<std::string>{"loaded"});
}

TEST_F(PrimaryAds, BannerIsOnScreenWhenLoadedUnlessHidden) {
    configure(R"({"latency": 0.1})");
    auto banner = std::make_shared<BannerView>("unit", AdSize::Banner(), AdPosition::Top);
    Seen seen;
    listen(*banner, seen);
    banner->hide();
    banner->loadAd(AdRequest::Builder().build());
    frames(10);
    EXPECT_EQ(seen.events, std::vector<std::string>{"loaded"});
    EXPECT_EQ(nets.bannerOnScreen(), 0) << "hidden before it loaded, it stays hidden";
    banner->show();
    EXPECT_EQ(nets.bannerOnScreen(), banner->id());
    banner->hide();
    EXPECT_EQ(nets.bannerOnScreen(), 0);
    banner->show();
    banner->destroy();
    EXPECT_EQ(nets.bannerOnScreen(), 0);
    banner->show();
    EXPECT_EQ(nets.bannerOnScreen(), 0) << "a destroyed banner never comes back";
    // Each stretch on screen makes its own record: the first show was ended by hide(), the second
    // by destroy(). Calls are counted whether or not they had an effect, so the show() after
    // destroy() brings that count to three.
    ASSERT_EQ(nets.shown().size(), 2u);
    EXPECT_EQ(nets.shown()[0].ended, "hidden");
    EXPECT_EQ(nets.shown()[1].ended, "destroyed");
    EXPECT_EQ(nets.callCount("primary", "banner", "show"), 3u);
    EXPECT_EQ(nets.callCount("primary", "banner", "hide"), 2u);
}

TEST_F(PrimaryAds, InitializeCompletesAtALaterFrame) {
    bool done = false;
    initialize([&](const InitializationStatus&) { done = true; });
    EXPECT_FALSE(done);
    engine.frame();
    EXPECT_TRUE(done);
}

/// Fill outcomes for `loads` interstitial loads at fill rate one half, with the networks' seed.
std::vector<bool> outcomes(std::uint64_t seed, int loads) {
    engine::Engine e;
    sdk::NetworkConfig c;
    c.seed = seed;
    c.defaults = {0.5, 0};
    sdk::AdNetworks n(c);
    e.addModule(&n);
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    for (int i = 0; i < loads; ++i) {
        ads.push_back(std::make_shared<InterstitialAd>("unit"));
        ads.back()->loadAd(AdRequest::Builder().build());
    }
    e.frame();
    std::vector<bool> out;
    // loaded() lists failed loads too, with filled false, so the result has one entry per load.
    for (const auto& r : n.loaded()) out.push_back(r.filled);
    return out;
}

TEST(PrimaryAdsSeed, TheSeedFixesEveryOutcomeAndLeavesTheSharedGeneratorAlone) {
    const auto a = outcomes(7, 40);
    ASSERT_EQ(a.size(), 40u);
    EXPECT_EQ(a, outcomes(7, 40));
    EXPECT_NE(a, outcomes(8, 40));
    const auto fills = std::count(a.begin(), a.end(), true);
    // Of 40 loads 20 fills are expected, with a standard deviation of about 3.2, so 9 to 31 is a
    // wide band. The seed is fixed, so the check does not vary between runs.
    EXPECT_GT(fills, 8);
    EXPECT_LT(fills, 32);

    engine::Engine e;
    sdk::AdNetworks n(sdk::NetworkConfig{.defaults = {0.5, 0}});
    e.addModule(&n);
    // One value is put in the engine's shared generator as a marker. At fill rate one half the
    // load needs a draw; had it come from here, queued() would fall to 0.
    e.random().queue(42);
    auto ad = std::make_shared<InterstitialAd>("unit");
    ad->loadAd(AdRequest::Builder().build());
    e.frame();
    ASSERT_EQ(n.loaded().size(), 1u) << "the load reached the networks";
    EXPECT_EQ(e.random().queued(), 1u) << "the networks draw from their own generator";
}

TEST(PrimaryAdsNoNetworks, CallsWithoutNetworksDoNothing) {
    engine::Engine e;
    auto ad = std::make_shared<RewardedAd>("unit");
    bool any = false;
    ad->onAdLoaded += [&](RewardedAd&, const EventArgs&) { any = true; };
    ad->loadAd(AdRequest::Builder().build());
    // Without a networks module both calls must return quietly, and the frames that follow must
    // deliver nothing.
    ad->show();
    for (int i = 0; i < 10; ++i) e.frame();
    EXPECT_FALSE(any);
    EXPECT_FALSE(ad->isLoaded());
}

}  // namespace
