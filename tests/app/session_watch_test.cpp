// The session watch counts an interstitial press by what the ad service told it decided in the
// frame after the press — scheduled, held back, no service running, or nothing (a press the game
// did not pass on, which is no request) —
// counts shows by the network the service handed them to, and counts nothing the player did
// not ask for.
#include "app/harness/session_watch.h"

#include <string>
#include <vector>

#include "tests/game/ads_fixture.h"

namespace {

using adstest::AdsTest;
using game::CorvaneAds;

class Watch : public AdsTest {
protected:
    /// One press as the player makes it: noted before the frame; `service` stands for what the
    /// button does in the frame (nothing when it is null).
    void press(app::session::SessionWatch& w, const char* why, void (*service)()) {
        w.interstitialAsked(why);
        if (service) service();
        engine.frame();
        w.sample();
    }
    static void ask() { CorvaneAds::s_ShowInterstitial(0.1f, nullptr, false); }
};

TEST_F(Watch, APressCountsAsTheServiceDecidedIt) {
    struct Case {
        float sinceLastClose;  // real seconds
        bool passedOn;         // the button asked the service
        int requests, scheduled, heldBack, unanswered;
    };
    const std::vector<Case> cases{
        {200.f, true, 1, 1, 0, 0},
        {5.f, true, 1, 0, 1, 0},
        {14.9f, true, 1, 0, 1, 0},
        {15.1f, true, 1, 1, 0, 0},
        {5.f, false, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "since last " << c.sinceLastClose << (c.passedOn ? "" : ", not passed on"));
        freshCase();
        CorvaneAds* a = startService();
        app::session::SessionWatch w(engine);
        w.sample();
        CorvaneAds::LastInterstitialAdClosedTime() = static_cast<float>(now()) - c.sinceLastClose;
        a->bShowInterstitial = false;
        press(w, "menu", c.passedOn ? &Watch::ask : nullptr);
        const auto& n = w.counts();
        EXPECT_EQ(n.interstitialRequests, c.requests);
        EXPECT_EQ(n.scheduled, c.scheduled);
        EXPECT_EQ(n.heldBack, c.heldBack);
        EXPECT_EQ(n.unanswered, c.unanswered);
        EXPECT_EQ(n.noService, 0);
        const bool marked = !w.marks().empty() && w.marks().back().what == "heldBack";
        EXPECT_EQ(marked, c.heldBack == 1) << "a held-back press is marked on the timeline";
    }
}

TEST_F(Watch, ShowsCountByTheServicesNetworkAndUnaskedDecisionsAreNoRequests) {
    startService();
    app::session::SessionWatch w(engine);
    w.sample();
    // Scheduled by something that is no press of the player's: not a request.
    CorvaneAds::s_ShowInterstitial(0.1f, nullptr, true);
    queueDraws({0});
    for (int i = 0; i < 12; ++i) {
        engine.frame();
        w.sample();
    }
    const auto& n = w.counts();
    EXPECT_EQ(n.interstitialRequests, 0);
    EXPECT_EQ(n.scheduled, 0);
    EXPECT_EQ(n.interstitialsShown, 1);
    EXPECT_EQ(n.fallbacks, 0);
    ASSERT_EQ(w.interstitials().size(), 1u) << "the advert on screen opens a span";
    EXPECT_EQ(w.interstitials().back().what, "primary");

    // With the service gone, a press is one asked of no service.
    ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Close));
    engine.world().destroyAll();
    engine.frame();
    press(w, "next", &Watch::ask);
    EXPECT_EQ(n.interstitialRequests, 1);
    EXPECT_EQ(n.noService, 1);
}

}  // namespace
