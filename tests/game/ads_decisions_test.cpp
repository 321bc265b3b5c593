// What the ad service tells about its decisions (CorvaneAds::decisions()): each interstitial
// request scheduled or held back, the network a due interstitial or a rewarded video went to (the
// one whose advert then comes on screen), nothing shown, nothing ready, a video already on screen,
// whether a rewarded video's reward was earned, and timed retries with their failure counts —
// told once, in the frame the service decides.
#include <string>
#include <vector>

#include "game/ads/cv_video_ads.h"
#include "tests/game/ads_fixture.h"

namespace adstest {
namespace {

using game::AdDecision;
using game::AdDecisionKind;
using game::AdNetworkId;
using game::AdSlot;
using game::OpAdMode;

// Folds a decision into a short word so that a test can compare the whole sequence heard with one
// list. Network, slot and failure count are added just for the kinds they matter to, as in
// "retry/banner/2"; the times are left out and are read from `last`.
std::string describe(const AdDecision& d) {
    switch (d.kind) {
        case AdDecisionKind::InterstitialScheduled: return "scheduled";
        case AdDecisionKind::InterstitialHeldBack: return "heldBack";
        case AdDecisionKind::InterstitialNoService: return "noService";
        case AdDecisionKind::InterstitialShown: return std::string("shown/") + game::toString(d.network);
        case AdDecisionKind::InterstitialNotShown: return "notShown";
        case AdDecisionKind::RewardedShown: return std::string("rewarded/") + game::toString(d.network);
        case AdDecisionKind::RewardedNotReady: return "notReady";
        case AdDecisionKind::RewardedBusy: return "busy";
        case AdDecisionKind::RewardedAnswered: return d.earned ? "earned" : "notEarned";
        case AdDecisionKind::LoadRetried: {
            const char* slot = d.ad == AdSlot::Banner ? "banner" : d.ad == AdSlot::Interstitial ? "interstitial" : "rewarded";
            return std::string("retry/") + slot + "/" + std::to_string(d.failures);
        }
    }
    // Reached by a kind that has no case above; "?" matches no expected text, so the comparison in
    // the test fails.
    return "?";
}

class Decisions : public AdsTest {
protected:
    // Starts a new record: what was heard before is dropped, so a test calls this at the point
    // from which decisions count.
    void listen() {
        heard.clear();
        subscription = CorvaneAds::decisions().subscribe([this](const AdDecision& d) {
            heard.push_back(describe(d));
            last = d;
        });
    }
    /// startWith(), after closing the last case's advert (one on screen holds the game's clock),
    /// listening from then on.
    void startListening(OpAdMode mode, const char* kind, bool primaryLoaded, bool videoReady) {
        // An advert left by the last case has to go before startWith(), whose startService() needs
        // 3 s of game time to reach the banner draw it checks.
        if (nets->onScreen()) {
            (void)nets->endAdvert(sdk::EndAction::Close);
            frames(2);
        }
        // Subscribing comes after the start, so `heard` begins empty although more than 3 s of the
        // service's life have already run.
        startWith(mode, kind, primaryLoaded, videoReady);
        listen();
    }
    [[nodiscard]] std::string onScreen() const {
        const sdk::OnScreen* s = nets->onScreen();
        return s ? s->network : "none";
    }

    // Texts from describe(), in the order told.
    std::vector<std::string> heard;
    // The latest decision in full, for fields that describe() leaves out, such as `due` and `at`.
    AdDecision last;
    // Declared after `heard` and `last`, so it is destroyed before them; its callback writes to
    // both.
    engine::Broadcast<AdDecision>::Subscription subscription;
};

TEST_F(Decisions, ARequestIsScheduledWithItsDueTimeThenHeldBackInsideTheGap) {
    CorvaneAds* a = startService();
    listen();
    CorvaneAds::s_ShowInterstitial(0.1f, nullptr, false);
    ASSERT_EQ(heard, (std::vector<std::string>{"scheduled"})) << "told within the call";
    EXPECT_EQ(last.due, a->fShowInterstitial);
    EXPECT_NEAR(last.at, now(), 1e-3);

    // The draw is made when the request falls due, not when it is scheduled, so queueing it here
    // is early enough; 0 lets the loaded primary advert show.
    queueDraws({0});
    runSeconds(0.2);
    EXPECT_EQ(heard, (std::vector<std::string>{"scheduled", "shown/primary"}));
    EXPECT_EQ(onScreen(), "primary");

    ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Close));
    frames(2);
    // The gap is 15 s from the close. This request comes at about 14 s and is held back; the 1.1 s
    // run below brings the next one to about 15.1 s, where it is scheduled.
    runSeconds(14.0);
    CorvaneAds::s_ShowInterstitial(0.1f, nullptr, false);
    EXPECT_EQ(heard.back(), "heldBack") << "14 s after the close";
    EXPECT_FALSE(a->bShowInterstitial);
    runSeconds(1.1);
    CorvaneAds::s_ShowInterstitial(0.1f, nullptr, false);
    EXPECT_EQ(heard.back(), "scheduled") << "past the 15 s gap";
    // The four are scheduled, shown/primary, heldBack and scheduled: closing the advert tells
    // nothing of its own.
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(Decisions, ADueInterstitialNamesTheNetworkWhoseAdvertComesOnScreen) {
    struct Case {
        OpAdMode mode;
        bool primaryLoaded;
        bool videoReady;
        std::vector<int> draws;
        const char* told;
        const char* screen;
    };
    // In Mix the first draw decides on a loaded primary and the second on the video: {96, 0}
    // passes the primary over and shows the video, {96, 96} shows neither. With the primary failed
    // a single draw is made, and 95 still shows the video. Rows with no draws are settled without
    // the generator.
    const std::vector<Case> cases{
        {OpAdMode::Mix, true, true, {0}, "shown/primary", "primary"},
        {OpAdMode::Mix, true, true, {96, 0}, "shown/video", "video"},
        {OpAdMode::Mix, true, true, {96, 96}, "notShown", "none"},
        {OpAdMode::Mix, false, true, {95}, "shown/video", "video"},
        {OpAdMode::Mix, false, false, {}, "notShown", "none"},
        {OpAdMode::VideoOnly, true, true, {0}, "shown/video", "video"},
        {OpAdMode::Unknown, true, true, {}, "notShown", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " primary " << c.primaryLoaded
                                        << " video " << c.videoReady);
        startListening(c.mode, "interstitial", c.primaryLoaded, c.videoReady);
        CorvaneAds::s_ShowInterstitial(0.f, nullptr, true);
        // Queued after startListening(), because its fresh case clears the queue and its
        // startService() expects the queue to be empty after the banner draw.
        for (int d : c.draws) queueDraws({d});
        frames(3);
        EXPECT_EQ(heard, (std::vector<std::string>{"scheduled", c.told}));
        EXPECT_EQ(onScreen(), c.screen);
        // A draw left over would mean that the service decided with fewer draws than the row
        // lists.
        EXPECT_EQ(engine.random().queued(), 0u);
    }
}

TEST_F(Decisions, RewardedRequestsTellWhereTheVideoWentOrWhyNoneCame) {
    // Primary loaded: its rewarded ad; a second request while it is on screen is answered at once.
    startListening(OpAdMode::Mix, "rewarded", true, true);
    // Lives for the whole test because the first callback refers to it and may still run when the
    // next startListening() closes that video.
    int answers = 0;
    CorvaneAds::s_ShowRewardVideo([&](bool) { ++answers; });
    frames(2);
    EXPECT_EQ(onScreen(), "primary");
    // The weights tell the outcomes apart: a refusal adds 1 and a wrongly earned reward 100. The
    // total of 1 below therefore means that this request was refused once and the first callback
    // has not run yet.
    CorvaneAds::s_ShowRewardVideo([&](bool earned) { answers += earned ? 100 : 1; });
    EXPECT_EQ(heard, (std::vector<std::string>{"rewarded/primary", "busy"}));
    EXPECT_EQ(answers, 1);

    // Primary failed: the video network's rewarded video.
    startListening(OpAdMode::Mix, "rewarded", false, true);
    CorvaneAds::s_ShowRewardVideo(nullptr);
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"rewarded/video"}));
    EXPECT_EQ(onScreen(), "video");

    // Nothing ready anywhere: told as the player is.
    startListening(OpAdMode::Mix, "rewarded", false, false);
    CorvaneAds::s_ShowRewardVideo(nullptr);
    // No frame has run since the request, so the decision must be told within the call itself.
    EXPECT_EQ(heard, (std::vector<std::string>{"notReady"}));
    EXPECT_EQ(onScreen(), "none");
}

TEST_F(Decisions, ARewardedVideoThatEndsTellsWhetherItsRewardWasEarnedAsTheGameHearsIt) {
    struct Case {
        bool primaryLoaded;
        sdk::EndAction end;
        const char* told;
    };
    // Finishing earns the reward on both networks. Ending early does not, tried as Close on the
    // primary and as Skip on the video network.
    const std::vector<Case> cases{
        {true, sdk::EndAction::Finish, "earned"},
        {true, sdk::EndAction::Close, "notEarned"},
        {false, sdk::EndAction::Finish, "earned"},
        {false, sdk::EndAction::Skip, "notEarned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "primary " << c.primaryLoaded << " end " << static_cast<int>(c.end));
        startListening(OpAdMode::Mix, "rewarded", c.primaryLoaded, true);
        // A list rather than a flag, so that a second answer to the same request would fail the
        // comparison below.
        std::vector<bool> game;
        CorvaneAds::s_ShowRewardVideo([&](bool earned) { game.push_back(earned); });
        frames(2);
        ASSERT_TRUE(nets->endAdvert(c.end));
        frames(3);
        // The first entry names the network that took the video, the second is the answer; the
        // size is asserted before the last entry is trusted to be that answer.
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard.back(), c.told);
        EXPECT_EQ(game, std::vector<bool>{heard.back() == "earned"}) << "the game heard the same, once";
    }
}

TEST_F(Decisions, TimedRetriesAreToldWithTheFailuresBeforeThemAndShowAttemptsAreNot) {
    for (const std::string kind : {"banner", "interstitial", "rewarded"}) {
        SCOPED_TRACE(kind);
        // Also puts the time scale back to 1 after the last pass set it to 0; otherwise the 3 s of
        // game time before the banner request would not pass.
        freshCase();
        // The first load and the first retry fail, so the two retries report 1 and then 2
        // failures.
        nets->scriptLoads(kind, {false, false});
        startService(0);
        listen();
        engine::setTimeScale(0.f);  // retries run on real time
        // A banner retry draws its share again, so two retries need two draws; 0 keeps the banner
        // in both.
        if (kind == "banner") queueDraws({0, 0});
        runSeconds(30.5);
        EXPECT_EQ(heard, (std::vector<std::string>{"retry/" + kind + "/1"}));
        runSeconds(30.5);
        EXPECT_EQ(heard, (std::vector<std::string>{"retry/" + kind + "/1", "retry/" + kind + "/2"}));
    }
    // A show attempt on an unloaded interstitial reloads it, and is no timed retry.
    freshCase();
    nets->scriptLoads("interstitial", {false});
    startService();
    listen();
    CorvaneAds::s_ShowInterstitial(0.f, nullptr, true);
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"scheduled", "notShown"}));
    // One load from the start and one from the show attempt. No "retry" entry is heard for the
    // second, which is what sets it apart from a timed retry.
    EXPECT_EQ(calls("primary", "interstitial", "load"), 2u);
}

TEST_F(Decisions, AListenerBeforeTheServiceStartsHearsThatNoneRunsAndThenTheService) {
    listen();
    CorvaneAds::s_ShowInterstitial(0.1f, nullptr, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"noService"}));
    startService();
    CorvaneAds::s_ShowInterstitial(0.1f, nullptr, false);
    // The subscription made before the start still hears the service, and the refused request is
    // not taken up once the service runs.
    EXPECT_EQ(heard, (std::vector<std::string>{"noService", "scheduled"}));
}

}  // namespace
}  // namespace adstest
