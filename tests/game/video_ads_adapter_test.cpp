// CVVideoAds over the simulated video network: start-up, readiness, the callback states of the plain
// and the rewarded video, and which placement each query asks about.
#include "game/ads/corvane_ads.h"
#include "game/ads/cv_video_ads.h"
#include "sdk/video_ads.h"
#include "tests/game/services_fixture.h"

using game::CorvaneAds;
using game::CVVideoAds;
using servicestest::ServicesTest;

namespace {

// Drives CVVideoAds against the simulated networks. Starting it registers the adapter as listener
// and then initialises the SDK; showing a video arms a callback member, and the finish message,
// matched by placement name, runs and clears it. The plain video also stamps
// CorvaneAds::LastInterstitialAdClosedTime, a static value that outlives each adapter. Tests end
// the advert on screen with endAdvert and then run a frame, because the adapter hears the result
// only there.
class VideoAdapter : public ServicesTest {
protected:
    /// Adds the adapter, starts it, and lets the placements load.
    CVVideoAds* start() {
        adapter = engine.world().createObject("Ads")->addComponent<CVVideoAds>();
        frames(2);
        return adapter;
    }
    CVVideoAds* adapter = nullptr;
};

TEST_F(VideoAdapter, StartRegistersThenInitialisesWithTheGameIdAndPlacementsGetReady) {
    start();
    // Exactly two calls, in this order: with the listener added first, no message that follows
    // initialisation can be missed.
    ASSERT_EQ(nets.calls().size(), 2u);
    EXPECT_EQ(nets.calls()[0].op, "addListener");
    EXPECT_EQ(nets.calls()[1].op, "initialize");
    EXPECT_TRUE(adapter->IsVideoAdReady()) << "a game id was passed: loads succeed";
    EXPECT_TRUE(adapter->IsRewardVideoReady());
}

TEST_F(VideoAdapter, OnAnUnsupportedPlatformNothingStartsAndShowsAnswerFalse) {
    configure(R"({"video": {"supported": false}})");
    start();
    EXPECT_TRUE(nets.calls().empty());
    EXPECT_FALSE(adapter->IsVideoAdReady());
    EXPECT_FALSE(adapter->ShowVideoAd([] {}));
    EXPECT_FALSE(adapter->ShowRewardVideo([](bool, const std::string&) {}));
    // A refused show must leave nothing armed, or a later finish could run a callback whose caller
    // was already told false.
    EXPECT_FALSE(adapter->mOnInterstitialAdClosedFunc);
    EXPECT_FALSE(adapter->mRewardVideoCallback);
}

TEST_F(VideoAdapter, RewardedResultsMapToSuccessAndTheirNameOnce) {
    struct Case {
        sdk::EndAction end;
        bool success;
        const char* msg;
    };
    for (const Case& c : {Case{sdk::EndAction::Finish, true, "Finished"}, Case{sdk::EndAction::Skip, false, "Skipped"},
                          Case{sdk::EndAction::Fail, false, "Failed"}}) {
        SCOPED_TRACE(c.msg);
        // Each result gets a new adapter, so no callback or used-up placement carries over from
        // the round before.
        engine.world().destroyAll();
        start();
        std::vector<std::pair<bool, std::string>> got;
        ASSERT_TRUE(adapter->ShowRewardVideo([&](bool ok, const std::string& msg) { got.emplace_back(ok, msg); }));
        ASSERT_NE(nets.onScreen(), nullptr);
        EXPECT_EQ(nets.onScreen()->kind, "rewardedVideo");
        EXPECT_FALSE(adapter->IsRewardVideoReady()) << "the shown video is used up";
        // This show is refused, and it must not replace the callback armed by the first; if it
        // did, the result below would read "second".
        EXPECT_FALSE(adapter->ShowRewardVideo([&](bool, const std::string&) { got.emplace_back(true, "second"); }))
            << "not ready: false, and the armed callback stays";
        nets.endAdvert(c.end);
        frames(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], std::make_pair(c.success, std::string(c.msg)));
        EXPECT_FALSE(adapter->mRewardVideoCallback);
        // The member was cleared when the callback ran, so a repeated finish finds nothing to call
        // and a reward cannot be given twice.
        adapter->OnVideoAdsDidFinish("rewardedVideo", sdk::video::ShowResult::Finished);
        EXPECT_EQ(got.size(), 1u) << "a finish without a new show calls nothing";
    }
}

TEST_F(VideoAdapter, ThePlainVideoStampsThePacingClockAndRunsItsCallbackForEveryResult) {
    for (sdk::EndAction end : {sdk::EndAction::Finish, sdk::EndAction::Skip, sdk::EndAction::Fail}) {
        engine.world().destroyAll();
        start();
        // -100 is a value the clock never reaches, so any stamp is visible. It is set again each
        // round because the last one left its own stamp.
        CorvaneAds::LastInterstitialAdClosedTime() = -100.f;
        int closed = 0;
        ASSERT_TRUE(adapter->ShowVideoAd([&] { ++closed; }));
        EXPECT_EQ(nets.onScreen()->kind, "video");
        // Half a second passes between start and finish, so a stamp taken at the start could not
        // be mistaken for one taken at the end.
        frames(30);
        EXPECT_EQ(CorvaneAds::LastInterstitialAdClosedTime(), -100.f) << "the start is not the finish";
        nets.endAdvert(end);
        frames(1);
        EXPECT_EQ(closed, 1);
        EXPECT_FLOAT_EQ(CorvaneAds::LastInterstitialAdClosedTime(), static_cast<float>(now()));
        EXPECT_FALSE(adapter->mOnInterstitialAdClosedFunc);
    }
}

TEST_F(VideoAdapter, AnEmptyCloseActionIsAllowedAndStillStampsTheClock) {
    start();
    // Calling an empty std::function throws, so the forwarder has to test the caller's action
    // before running it.
    ASSERT_TRUE(adapter->ShowVideoAd(nullptr));
    EXPECT_TRUE(adapter->mOnInterstitialAdClosedFunc) << "armed with a forwarder all the same";
    nets.endAdvert(sdk::EndAction::Finish);
    frames(1);
    EXPECT_FLOAT_EQ(CorvaneAds::LastInterstitialAdClosedTime(), static_cast<float>(now()));
}

TEST_F(VideoAdapter, OnlyTheLastArmedRewardedCallbackRuns) {
    start();
    std::vector<std::string> got;
    ASSERT_TRUE(adapter->ShowRewardVideo([&](bool, const std::string&) { got.push_back("first"); }));
    // A second video ready before the first finished: another network session hands one over.
    sdk::AdNetworks second(servicestest::waitingNetworks());
    // The fixture's session is taken out with its first video still unfinished, so that callback
    // can only run if the adapter mixes the two up.
    engine.removeModule(&nets);
    engine.addModule(&second);
    // The new session knows no listener yet, so the adapter is registered and the SDK initialised
    // again, in the same order as at the start.
    sdk::video::addListener(adapter);
    sdk::video::initialize("1234567", false);
    frames(1);
    ASSERT_TRUE(adapter->ShowRewardVideo([&](bool, const std::string& msg) { got.push_back("second:" + msg); }));
    second.endAdvert(sdk::EndAction::Finish);
    frames(1);
    // Arming overwrites the single callback member, so the first caller hears nothing, not even a
    // failure.
    EXPECT_EQ(got, std::vector<std::string>{"second:Finished"});
    // `second` is a local, so it is unhooked before it goes out of scope, and the fixture gets its
    // own networks back.
    engine.removeModule(&second);
    engine.addModule(&nets);
}

TEST_F(VideoAdapter, OtherPlacementsAndErrorsChangeNothing) {
    start();
    int closed = 0;
    std::vector<std::string> got;
    ASSERT_TRUE(adapter->ShowVideoAd([&] { ++closed; }));
    // Set directly, without a show, so that both callbacks are armed at once and a wrong match on
    // either side would be seen.
    adapter->mRewardVideoCallback = [&](bool, const std::string& m) { got.push_back(m); };
    // Placement names are compared with case: "Video" is not "video", and the unknown "bonus" is
    // ignored as well.
    adapter->OnVideoAdsDidFinish("Video", sdk::video::ShowResult::Finished);
    adapter->OnVideoAdsDidFinish("bonus", sdk::video::ShowResult::Finished);
    adapter->OnVideoAdsDidError("no fill");
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(got.empty());
    // This test never sets -100 itself; it relies on the value in place before its body starts.
    EXPECT_EQ(CorvaneAds::LastInterstitialAdClosedTime(), -100.f);
    EXPECT_TRUE(adapter->mOnInterstitialAdClosedFunc);
    EXPECT_TRUE(adapter->mRewardVideoCallback);
}

TEST_F(VideoAdapter, ThePlainVideoAsksTheDefaultPlacementButShowsVideo) {
    // "video" has no fill while the default placement, "rewardedVideo", has one.
    configure(R"({"video": {"defaultPlacement": "rewardedVideo", "retrySeconds": 600}, "script": {"video": ["fail"]}})");
    start();
    // True although "video" failed to load: the query asks about the default placement, which is
    // filled. The 600 s retry keeps "video" empty for the whole test.
    EXPECT_TRUE(adapter->IsVideoAdReady());
    int closed = 0;
    ASSERT_TRUE(adapter->ShowVideoAd([&] { ++closed; }));
    EXPECT_EQ(nets.calls().back().kind, "video");
    // The show was accepted, so the caller is owed its callback; the failed finish brings it a
    // frame later and stamps the clock as well.
    frames(1);
    EXPECT_EQ(closed, 1) << "the SDK finished the unready placement as Failed";
    EXPECT_FLOAT_EQ(CorvaneAds::LastInterstitialAdClosedTime(), static_cast<float>(now()));
    // The filled placement was only asked about, never shown, so its video is still there to use.
    EXPECT_TRUE(adapter->IsRewardVideoReady());
}

}  // namespace
