// Banner: the first request 3 s of game time after start with its percentage draw, and the game's
// wish passed to the SDK once per change, followed by a banner that loads later.
#include <string>
#include <vector>

#include "tests/game/ads_fixture.h"

namespace adstest {
namespace {

using Banner = AdsTest;

TEST_F(Banner, FirstRequestDrawsTheBannerShare) {
    struct Case {
        int draw;
        bool requested;
    };
    for (const Case& c : std::vector<Case>{{0, true}, {10, true}, {11, false}, {99, false}}) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw);
        freshCase();
        startService(c.draw);
        EXPECT_EQ(calls("primary", "banner", "create"), c.requested ? 1u : 0u);
        EXPECT_EQ(calls("primary", "banner", "load"), c.requested ? 1u : 0u);
        EXPECT_EQ(eventCount("adRequested", "banner"), c.requested ? 1u : 0u);
        engine.events().clear();
    }
}

TEST_F(Banner, FirstRequestWaitsThreeSecondsOfGameTime) {
    createService();
    engine::setTimeScale(0.f);
    queueDraws({0});
    runSeconds(10);
    EXPECT_EQ(engine.random().queued(), 1u) << "no draw while the time scale is 0";
    engine::setTimeScale(1.f);
    runSeconds(2.9);
    EXPECT_EQ(engine.random().queued(), 1u);
    runSeconds(0.15);
    EXPECT_EQ(engine.random().queued(), 0u);
    EXPECT_EQ(calls("primary", "banner", "create"), 1u);
}

TEST_F(Banner, WishIsPassedOncePerChangeAndFollowedAtLoad) {
    // Steps: 'S' AdsBannerShow(true), 'H' AdsBannerShow(false); '|' separates the steps taken before
    // the service starts, before the banner loads, and after it loaded.
    struct Case {
        const char* steps;
        bool banner;  // the draw gives a banner
        std::size_t shows, hides;
        bool visible;
    };
    const std::vector<Case> cases{
        {"|SS|", true, 1, 0, true},       // shown while loading: left as the SDK presents it
        {"|SH|", true, 1, 2, false},      // pause, resume before load: hidden as soon as it loads
        {"||", true, 0, 1, false},        // nobody wants it: hidden at load
        {"||SSHH", true, 1, 2, false},    // after load: one show, one hide more
        {"|S|H", true, 1, 1, false},      // loaded while wanted, then hidden on resume
        {"S||", true, 0, 1, false},       // a wish before the start is forgotten
        {"|S|HS", false, 0, 0, false},    // no banner: only the wish changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        freshCase();
        const std::string steps = c.steps;
        std::size_t i = 0;
        auto apply = [&] {
            for (; i < steps.size() && steps[i] != '|'; ++i) CorvaneAds::AdsBannerShow(steps[i] == 'S');
            ++i;
        };
        apply();
        createService();
        frames(1);
        EXPECT_FALSE(CorvaneAds::sbBarStatus()) << "every start resets the wish";
        queueDraws({c.banner ? 10 : 11});
        runSeconds(2.9);
        while (engine.random().queued() > 0) engine.frame();
        apply();
        runSeconds(0.3);  // the banner loads
        apply();
        frames(2);
        EXPECT_EQ(calls("primary", "banner", "show"), c.shows);
        EXPECT_EQ(calls("primary", "banner", "hide"), c.hides);
        EXPECT_EQ(nets->bannerOnScreen() != 0, c.visible);
        bool wish = false;
        for (char ch : steps.substr(steps.find('|'))) {
            if (ch == 'S') wish = true;
            if (ch == 'H') wish = false;
        }
        EXPECT_EQ(CorvaneAds::sbBarStatus(), wish);
    }
}

TEST_F(Banner, RetryThatDrawsNoBannerEndsBannersForTheProcess) {
    nets->scriptLoads("banner", {false});
    CorvaneAds* a = startService(0);
    ASSERT_TRUE(a->isBarLoadError);
    queueDraws({11});
    runSeconds(30.1);
    EXPECT_EQ(engine.random().queued(), 0u) << "the retry drew again";
    EXPECT_EQ(calls("primary", "banner", "destroy"), 1u) << "the failed banner is destroyed";
    EXPECT_EQ(a->bannerView, nullptr);
    runSeconds(120);
    EXPECT_EQ(calls("primary", "banner", "create"), 1u) << "nothing pending: no further request";
}

}  // namespace
}  // namespace adstest
