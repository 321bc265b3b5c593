// The video ads SDK over the simulated network: initialisation and readiness per placement, shows
// and their results, refills, and listeners.
#include <memory>

#include "sdk/video_ads.h"
#include "tests/sdk/sdk_fixture.h"

using sdk::video::ShowResult;
using sdktest::SdkTest;

namespace {

// Drives the video SDK and checks the exact order of what its listener hears. The recorder turns
// each callback into one string, such as "finish:video:Failed", so a whole exchange can be
// compared as a list. Initialising and showing only set things going; the callbacks arrive while
// later frames run, so the tests step the engine between a call and its check. Tests that need a
// differently configured SDK swap in a second module and put the fixture's one back at the end.
struct Recorder : sdk::video::Listener {
    std::vector<std::string> seen;
    void OnVideoAdsReady(const std::string& p) override { seen.push_back("ready:" + p); }
    void OnVideoAdsDidError(const std::string& m) override { seen.push_back("error:" + m); }
    void OnVideoAdsDidStart(const std::string& p) override { seen.push_back("start:" + p); }
    void OnVideoAdsDidFinish(const std::string& p, ShowResult r) override {
        seen.push_back("finish:" + p + ":" + sdk::video::toString(r));
    }
};

class VideoAds : public SdkTest {
protected:
    // The order matters: the network is configured first, and the recorder listens before
    // initialisation so that it misses no event.
    void start(const std::string& json) {
        configure(json);
        sdk::video::addListener(&rec);
        sdk::video::initialize("1234567", false);
    }
    Recorder rec;
};

TEST_F(VideoAds, PlacementsBecomeReadyAfterInitialisingAndTheirLatency) {
    EXPECT_FALSE(sdk::video::isReady());
    start(R"({"kinds": {"video": {"latency": 0}, "rewardedVideo": {"latency": 1}}})");
    EXPECT_FALSE(sdk::video::isReady("video"));
    // Even with a latency of 0 a placement needs one frame after initialisation to become ready.
    engine.frame();
    EXPECT_TRUE(sdk::video::isReady());
    EXPECT_TRUE(sdk::video::isReady("video"));
    EXPECT_FALSE(sdk::video::isReady("rewardedVideo"));
    EXPECT_FALSE(sdk::video::isReady("nonesuch"));
    ASSERT_TRUE(runUntil([&] { return sdk::video::isReady("rewardedVideo"); }));
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"ready:video", "ready:rewardedVideo"}));
}

TEST_F(VideoAds, TheDefaultPlacementIsConfigurableApartFromTheShownOne) {
    // The script makes only "rewardedVideo" fail. As that is also the default placement, isReady()
    // without a name is false while "video" is ready.
    start(R"({"latency": 0, "video": {"defaultPlacement": "rewardedVideo"}, "script": {"rewardedVideo": ["fail"]}})");
    engine.frame();
    EXPECT_TRUE(sdk::video::isReady("video"));
    EXPECT_FALSE(sdk::video::isReady()) << "the default placement got no fill";
}

TEST_F(VideoAds, AShowReportsStartThenFinishWithTheViewersResultAndRefills) {
    struct Case {
        const char* viewer;
        const char* result;
    };
    // "skip" and "close" are separate viewer actions with the same result, Skipped.
    for (const Case& c : {Case{"watch", "Finished"}, Case{"skip", "Skipped"}, Case{"close", "Skipped"},
                          Case{"fail", "Failed"}}) {
        SCOPED_TRACE(c.viewer);
        sdk::AdNetworks fresh;  // a fresh SDK per case
        engine.removeModule(&nets);
        engine.addModule(&fresh);
        sdk::video::addListener(&rec);
        std::string error;
        ASSERT_TRUE(fresh.configure(std::string(R"({"latency": 0, "viewer": ")") + c.viewer + "\"}", error));
        sdk::video::initialize("1234567", false);
        engine.frame();
        // Drops the ready events of the initial load, so that the first entry checked below
        // belongs to the show.
        rec.seen.clear();
        sdk::video::show("rewardedVideo");
        EXPECT_FALSE(sdk::video::isReady("rewardedVideo")) << "a shown video is used up";
        EXPECT_TRUE(rec.seen.empty());
        const std::string finish = std::string("finish:rewardedVideo:") + c.result;
        // The wait needs the finish to be the newest entry, so it relies on the refill being
        // reported in a later frame than the finish.
        ASSERT_TRUE(runUntil([&] { return !rec.seen.empty() && rec.seen.back() == finish; }));
        EXPECT_EQ(rec.seen.front(), "start:rewardedVideo");
        engine.frame();
        EXPECT_EQ(rec.seen.back(), "ready:rewardedVideo") << "the SDK fetches the next video by itself";
        engine.removeModule(&fresh);
        engine.addModule(&nets);
    }
}

TEST_F(VideoAds, ShowingAPlacementThatIsNotReadyErrorsAndFinishesFailed) {
    start(R"({"latency": 0, "script": {"video": ["fail"]}, "video": {"retrySeconds": 30}})");
    engine.frame();
    rec.seen.clear();
    sdk::video::show("video");
    // Even an immediate refusal is not reported from inside show(); the error and the failed
    // finish come together in the next frame.
    EXPECT_TRUE(rec.seen.empty());
    engine.frame();
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"error:placement 'video' is not ready", "finish:video:Failed"}));
    EXPECT_EQ(nets.onScreen(), nullptr);
    ASSERT_TRUE(runUntil([&] { return sdk::video::isReady("video"); }));
    EXPECT_NEAR(now(), 30, 0.1) << "a placement without fill tries again after retrySeconds";
}

TEST_F(VideoAds, WithoutAGameIdOrSupportNothingBecomesReady) {
    configure(R"({"latency": 0})");
    sdk::video::addListener(&rec);
    sdk::video::initialize("", false);
    frames(3);
    EXPECT_FALSE(sdk::video::isReady());
    // The whole list is compared after three frames, so this also shows that the error is not
    // repeated on every frame.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"error:initialise failed: no game id", "error:initialise failed: no game id"}));

    sdk::AdNetworks unsupported;
    std::string error;
    ASSERT_TRUE(unsupported.configure(R"({"latency": 0, "video": {"supported": false}})", error));
    engine.removeModule(&nets);
    engine.addModule(&unsupported);
    EXPECT_FALSE(sdk::video::isSupported());
    sdk::video::initialize("1234567", false);
    frames(3);
    EXPECT_FALSE(sdk::video::isReady("video"));
    // Without support, initialising does not even request an ad from the network.
    EXPECT_EQ(unsupported.requested().size(), 0u);
    engine.removeModule(&unsupported);
    engine.addModule(&nets);
}

TEST_F(VideoAds, ADestroyedListenerIsNotCalled) {
    configure(R"({"latency": 0})");
    // Callbacks come with the next frame, so this listener dies after initialisation but before
    // its first event is due.
    auto gone = std::make_unique<Recorder>();
    sdk::video::addListener(gone.get());
    sdk::video::addListener(&rec);
    sdk::video::addListener(&rec);
    sdk::video::initialize("1234567", false);
    gone.reset();
    engine.frame();
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"ready:video", "ready:rewardedVideo"})) << "added twice, called once";
}

}  // namespace
