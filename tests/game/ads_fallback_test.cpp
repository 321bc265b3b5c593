// Which network serves an interstitial or a rewarded video in each mode, and the readiness answers.
#include <vector>

#include "game/ads/cv_video_ads.h"
#include "tests/game/ads_fixture.h"

namespace adstest {
namespace {

using game::OpAdMode;

class Fallback : public AdsTest {
protected:
    // Gives network and kind together, as "video/rewardedVideo", because the video network serves
    // both "video" and "rewardedVideo" and the name alone would not show which placement was used.
    [[nodiscard]] std::string onScreenNetwork() const {
        const sdk::OnScreen* s = nets->onScreen();
        return s ? s->network + "/" + s->kind : "none";
    }
};

TEST_F(Fallback, InterstitialByMode) {
    struct Case {
        OpAdMode mode;
        bool primaryLoaded;
        bool videoReady;
        std::vector<int> draws;  // every draw the show makes, in order
        const char* expected;
    };
    // Only Mix falls back from one network to the other. PrimaryOnly with a draw of 96 shows
    // nothing although a video is ready, and VideoOnly passes over a loaded primary advert.
    // Unknown shows nothing and makes no draw even with both ready.
    const std::vector<Case> cases{
        {OpAdMode::Mix, true, true, {0}, "primary/interstitial"},
        {OpAdMode::Mix, true, true, {96, 0}, "video/video"},
        {OpAdMode::Mix, true, true, {96, 96}, "none"},
        {OpAdMode::Mix, false, true, {95}, "video/video"},
        {OpAdMode::Mix, false, false, {}, "none"},
        {OpAdMode::PrimaryOnly, false, true, {}, "none"},
        {OpAdMode::PrimaryOnly, true, true, {96}, "none"},
        {OpAdMode::VideoOnly, true, true, {0}, "video/video"},
        {OpAdMode::VideoOnly, true, false, {}, "none"},
        {OpAdMode::Unknown, true, true, {}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " primary " << c.primaryLoaded
                                        << " video " << c.videoReady << " draws " << c.draws.size());
        CorvaneAds* a = startWith(c.mode, "interstitial", c.primaryLoaded, c.videoReady);
        int closed = 0;
        // The delay is 0, but the show and its draws happen in a following frame, so the draws can
        // be queued after this call.
        CorvaneAds::s_ShowInterstitial(0.f, [&] { ++closed; }, false);
        for (int d : c.draws) queueDraws({d});
        frames(2);
        EXPECT_EQ(engine.random().queued(), 0u) << "every queued draw was made";
        EXPECT_FALSE(a->bShowInterstitial);
        EXPECT_EQ(onScreenNetwork(), c.expected);
        const bool shown = std::string(c.expected) != "none";
        // The action must run whether or not an advert came, so that a game waiting on it can go
        // on: at once when nothing is shown, otherwise only after the advert ends.
        EXPECT_EQ(closed, shown ? 0 : 1) << "nothing shown: the action runs when due";
        if (shown) {
            // Ending the advert also clears the screen for the next row, since one left there
            // would hold the game's clock during startWith().
            ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Close));
            frames(2);
            EXPECT_EQ(closed, 1) << "the close action runs when the advert leaves the screen";
        }
    }
}

TEST_F(Fallback, GapAfterAVideoCountsFromItsFinish) {
    // With the primary failed the interstitial goes to the video network, so a single draw is
    // enough below.
    CorvaneAds* a = startWith(OpAdMode::Mix, "interstitial", false, true);
    CorvaneAds::s_ShowInterstitial(0.f, nullptr, false);
    queueDraws({0});
    frames(2);
    ASSERT_EQ(onScreenNetwork(), "video/video");
    // -100 is the value of a fresh case, far enough back that a first request soon after the start
    // is outside the 15 s gap.
    EXPECT_EQ(CorvaneAds::LastInterstitialAdClosedTime(), -100.f) << "a video is not stamped at its start";

    // Longer than the 15 s gap: had the video been stamped at its start, the gap would be over by
    // now as well, so the stamp is checked separately above.
    runSeconds(16);
    // The 100 s delay keeps this request from falling due during the rest of the test; only its
    // acceptance matters.
    CorvaneAds::s_ShowInterstitial(100.f, nullptr, false);
    EXPECT_TRUE(a->bShowInterstitial) << "16 s after the video started, while it still plays";
    // Withdraws the accepted request by hand. Left set, it would make the last check fail whether
    // or not the new request was held back.
    a->bShowInterstitial = false;

    ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Skip));
    frames(2);
    // The tolerance covers the frames run after the end; the stamp is taken at the finish even
    // though the video was skipped.
    EXPECT_NEAR(CorvaneAds::LastInterstitialAdClosedTime(), now(), 0.05);
    runSeconds(10);
    CorvaneAds::s_ShowInterstitial(0.f, nullptr, false);
    EXPECT_FALSE(a->bShowInterstitial) << "10 s after the video finished";
}

TEST_F(Fallback, RewardedVideoByMode) {
    struct Case {
        OpAdMode mode;
        bool primaryLoaded;
        bool videoReady;
        const char* expected;
        bool primaryReloaded;  // the show attempt started a new primary load
    };
    // A new primary load is started in one row only: Mix with the primary failed and a video
    // ready, where the video covers for it. With nothing ready, in Mix or PrimaryOnly, the show
    // attempt loads nothing.
    const std::vector<Case> cases{
        {OpAdMode::Mix, true, true, "primary/rewarded", false},
        {OpAdMode::Mix, false, true, "video/rewardedVideo", true},
        {OpAdMode::Mix, false, false, "none", false},
        {OpAdMode::PrimaryOnly, false, true, "none", false},
        {OpAdMode::PrimaryOnly, true, false, "primary/rewarded", false},
        {OpAdMode::VideoOnly, true, true, "video/rewardedVideo", false},
        {OpAdMode::Unknown, true, true, "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " primary " << c.primaryLoaded
                                        << " video " << c.videoReady);
        startWith(c.mode, "rewarded", c.primaryLoaded, c.videoReady);
        // The start has already loaded the primary once, so the checks compare against this count
        // instead of a fixed number.
        const std::size_t loads = calls("primary", "rewarded", "load");
        std::vector<bool> results;
        CorvaneAds::s_ShowRewardVideo([&](bool ok) { results.push_back(ok); });
        // Checked before a frame runs, so the load must start within the show call.
        EXPECT_EQ(calls("primary", "rewarded", "load") - loads, c.primaryReloaded ? 1u : 0u);
        frames(2);
        EXPECT_EQ(onScreenNetwork(), c.expected);
        if (std::string(c.expected) != "none") {
            ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Finish));
            frames(2);
            EXPECT_EQ(results, std::vector<bool>{true});
        } else {
            frames(2);
            // Unlike an interstitial's close action, the reward callback is not run when no video
            // could be shown; four frames have passed by now.
            EXPECT_TRUE(results.empty());
        }
    }
}

TEST_F(Fallback, ReadinessByMode) {
    struct Case {
        OpAdMode mode;
        bool primaryLoaded;
        bool videoReady;
        bool ready;         // IsRewardVideoReady
        bool checked;       // CheckRewardVideoReady
        bool checkReloads;  // ... starts a primary load
    };
    // Both answers agree in each row; they differ in side effects. The check starts a primary load
    // where the mode uses the primary and it is not loaded, even if Mix already has a video ready.
    // VideoOnly and Unknown start none.
    const std::vector<Case> cases{
        {OpAdMode::Mix, true, false, true, true, false},
        {OpAdMode::Mix, false, true, true, true, true},
        {OpAdMode::Mix, false, false, false, false, true},
        {OpAdMode::PrimaryOnly, true, false, true, true, false},
        {OpAdMode::PrimaryOnly, false, true, false, false, true},
        {OpAdMode::VideoOnly, true, false, false, false, false},
        {OpAdMode::VideoOnly, false, true, true, true, false},
        {OpAdMode::Unknown, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " primary " << c.primaryLoaded
                                        << " video " << c.videoReady);
        CorvaneAds* a = startWith(c.mode, "rewarded", c.primaryLoaded, c.videoReady);
        const std::size_t loads = calls("primary", "rewarded", "load");
        // The plain query goes first, because the check below may start a load and would spoil the
        // count that shows this one starts none.
        EXPECT_EQ(CorvaneAds::s_IsVideoReady(), c.ready);
        EXPECT_EQ(calls("primary", "rewarded", "load"), loads) << "the readiness query never loads";
        EXPECT_EQ(a->CheckRewardVideoReady(), c.checked);
        EXPECT_EQ(calls("primary", "rewarded", "load") - loads, c.checkReloads ? 1u : 0u);
    }
}

}  // namespace
}  // namespace adstest
