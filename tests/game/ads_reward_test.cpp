// The rewarded video's contract with the game's callback, the throttled readiness check and the
// interstitial-or-video entry point.
#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/services/bubble_info_ugui.h"
#include "tests/game/ads_fixture.h"

namespace adstest {
namespace {

// Plays rewarded videos with scripted viewers and records what the game's callback hears. The
// fixture adds a UI module to the common set-up so that the toast can be checked, and
// startWithVideo chooses whether the primary network, the video network, both or neither can play.
// A show then runs in simulated time until the viewer leaves, and the recorded results are
// compared with the expected list. Tests of the throttled check and of the interstitial-or-video
// choice start the plain service instead.
class Reward : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        engine.addModule(&ui);
    }
    // The engine was given the address of a member of this fixture, so the module has to be taken
    // out before the fixture is destroyed.
    void TearDown() override {
        AdsTest::TearDown();
        engine.removeModule(&ui);
    }
    /// The toast line a scene would hold, registered as the toast.
    engine::ui::Text* makeToast() {
        // This flag is static and would carry over from the toast of an earlier row, so it is
        // cleared before a new one is built.
        game::BubbleInfoUGUI::bInit() = false;
        engine::SceneObject* root = engine.world().createObject("Toast");
        engine::SceneObject* line = engine.world().createObject("Line", root);
        auto* text = line->addComponent<engine::ui::Text>();
        // Hidden at first, so finding it active later means the service switched it on.
        line->setActive(false);
        auto c = engine::makeComponent<game::BubbleInfoUGUI>();
        // The text is set before the component joins its object, so the component is complete when
        // it is added.
        c->m_Text = text;
        root->addComponent(std::move(c));
        return text;
    }
    // Fill rates of 1 and 0 leave nothing to chance: the video network either always or never has
    // an advert. The configuration goes in through freshCase, and the primary failure is scripted
    // after that but before the start, which makes the first load.
    void startWithVideo(bool primaryLoaded, bool videoReady) {
        sdk::NetworkConfig c = quietNetworks();
        c.videoSupported = true;
        c.kinds["video"].fillRate = videoReady ? 1.0 : 0.0;
        c.kinds["rewardedVideo"].fillRate = videoReady ? 1.0 : 0.0;
        freshCase(c);
        if (!primaryLoaded) nets->scriptLoads("rewarded", {false});
        startService();
    }
    engine::ui::UiSystem ui;
};

TEST_F(Reward, CallbackContract) {
    struct Case {
        const char* what;
        bool service;
        bool primaryLoaded;
        bool videoReady;
        sdk::Viewer viewer;
        // The callback values expected, in order. An empty list means the callback is not called
        // at all, and the test body also reads it as "not ready".
        std::vector<bool> results;
    };
    using V = sdk::Viewer;
    const std::vector<Case> cases{
        {"no service", false, true, true, V::Watch, {}},
        {"nothing ready", true, false, false, V::Watch, {}},
        {"primary watched: reward before close", true, true, false, V::Watch, {true}},
        {"primary closed early", true, true, false, V::Close, {false}},
        {"primary failed to play", true, true, false, V::Fail, {false}},
        {"video finished", true, false, true, V::Watch, {true}},
        {"video skipped", true, false, true, V::Skip, {false}},
        {"video failed", true, false, true, V::Fail, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for the row without a service, which skips startWithVideo and the reset inside
        // it.
        freshCase();
        if (c.service) startWithVideo(c.primaryLoaded, c.videoReady);
        // Built after startWithVideo because that resets the case once more.
        engine::Ref<engine::ui::Text> toast = makeToast();
        nets->scriptViewers({c.viewer});
        // Counted before the request, so that a load started by asking would show up as a
        // difference.
        const std::size_t loads = calls("primary", "rewarded", "load");
        std::vector<bool> results;
        CorvaneAds::s_ShowRewardVideo([&](bool earned) { results.push_back(earned); });
        const bool notReady = c.results.empty();
        EXPECT_EQ(toast->object().activeSelf(), notReady);
        EXPECT_EQ(toast->text, notReady ? "VIDEO IS NOT READY!" : "");
        if (notReady) {
            EXPECT_EQ(calls("primary", "rewarded", "load"), loads) << "asking when nothing is ready loads nothing";
            EXPECT_FALSE(CorvaneAds::s_IsVideoReady());
        }
        runSeconds(8);  // every viewer has left by now
        EXPECT_EQ(nets->onScreen(), nullptr);
        EXPECT_EQ(results, c.results);
        // Fifteen seconds also take in the reload 10 s after a close, so that reload must not
        // bring a second answer either.
        runSeconds(15);  // a second close or finish without a new show calls nothing
        EXPECT_EQ(results, c.results);
    }
}

TEST_F(Reward, EachShowHasItsOwnRewardFlagAndCallback) {
    // Only the primary network can play, so both shows go through the same rewarded slot and a
    // reward flag left set would be noticed.
    startWithVideo(true, false);
    std::vector<std::string> heard;
    // The viewers are used in order: the first watches to the end, the second closes early, so the
    // expected answers differ.
    nets->scriptViewers({sdk::Viewer::Watch, sdk::Viewer::Close});
    CorvaneAds::s_ShowRewardVideo([&](bool ok) { heard.push_back(std::string("first ") + (ok ? "1" : "0")); });
    runSeconds(6);
    ASSERT_EQ(heard, std::vector<std::string>{"first 1"});
    // The reload comes 10 s after the close, so the second show would not be ready much earlier.
    runSeconds(11);  // the reload after the close has loaded
    ASSERT_TRUE(ads->IsRewardVideoReady_Primary());
    CorvaneAds::s_ShowRewardVideo([&](bool ok) { heard.push_back(std::string("second ") + (ok ? "1" : "0")); });
    runSeconds(6);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 0"}))
        << "the earlier reward does not carry over, and the earlier callback is not called again";
}

TEST_F(Reward, ARequestWhileAVideoIsOnScreenIsAnsweredOnceAndLeavesTheShowingOneItsOwn) {
    // Both sources are ready: the primary one plays the first video, and the video network keeps
    // the readiness check true for the second request.
    startWithVideo(true, true);
    std::vector<std::string> heard;
    nets->scriptViewers({sdk::Viewer::Watch, sdk::Viewer::Watch});
    CorvaneAds::s_ShowRewardVideo([&](bool ok) { heard.push_back(std::string("first ") + (ok ? "1" : "0")); });
    runSeconds(1);
    ASSERT_NE(nets->onScreen(), nullptr);
    ASSERT_TRUE(CorvaneAds::s_IsVideoReady()) << "the video network is still ready: the second request gets through";
    CorvaneAds::s_ShowRewardVideo([&](bool ok) { heard.push_back(std::string("second ") + (ok ? "1" : "0")); });
    EXPECT_EQ(heard, std::vector<std::string>{"second 0"}) << "answered at once, without a reward";
    runSeconds(8);
    runSeconds(15);
    // The second answer comes first in the list because it is given within the call, while the
    // first has to wait until its viewer is done.
    EXPECT_EQ(heard, (std::vector<std::string>{"second 0", "first 1"})) << "each callback exactly once";
}

TEST_F(Reward, ThrottledCheckRunsOnEveryCountPlusOneCall) {
    // The failed load leaves nothing ready. No frame runs during the six calls, so the timed retry
    // cannot add loads of its own.
    nets->scriptLoads("rewarded", {false});
    startService();
    // Primary not loaded: each check with reload starts a load.
    std::vector<std::size_t> loadsAfter;
    const std::size_t base = calls("primary", "rewarded", "load");
    for (int i = 0; i < 6; ++i) {
        CorvaneAds::s_CheckVideoReady(2);
        loadsAfter.push_back(calls("primary", "rewarded", "load") - base);
    }
    // With a count of 2, calls one and two only count, call three checks and starts a load, and
    // call six does so again.
    EXPECT_EQ(loadsAfter, (std::vector<std::size_t>{0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(CorvaneAds::VideoCheckCount(), 0);

    engine.world().destroy(&ads->object());
    frames(1);
    CorvaneAds::s_CheckVideoReady(0);
    EXPECT_EQ(CorvaneAds::VideoCheckCount(), 0) << "reset even without a service";
}

TEST_F(Reward, InterstitialOrVideoSchedulesAnInterstitialAndNeverCallsBack) {
    struct Case {
        int share;
        int draw;
        bool video;
    };
    // The share 0 never picks the video; a draw strictly below the share does.
    for (const Case& c : std::vector<Case>{{0, 0, false}, {50, 49, true}, {50, 50, false}}) {
        SCOPED_TRACE(testing::Message() << "share " << c.share << " draw " << c.draw);
        freshCase();
        CorvaneAds* a = startService();
        // Set after the service has started, so the row's share is the one in force when the
        // request is made.
        CorvaneAds::s_showVideo() = c.share;
        nets->scriptViewers({sdk::Viewer::Watch});
        std::vector<bool> results;
        // This draw decides between video and interstitial and is taken within the request below.
        queueDraws({c.draw});
        CorvaneAds::s_ShowInterstitialOrVideo(0.5f, [&](bool ok) { results.push_back(ok); });
        EXPECT_EQ(a->bShowInterstitial, !c.video);
        EXPECT_EQ(a->mOnInterstitialAdClosedFunc, nullptr) << "the callback is not the close action";
        // Queued separately for the interstitial's own draw when it falls due after 0.5 s. A video
        // row has no use for it, which is why the queue is cleared at the end of the loop.
        queueDraws({0});
        runSeconds(8);
        // In the interstitial rows the callback is dropped, not delayed: the list is still empty
        // after 8 s although the advert was shown.
        EXPECT_EQ(results, c.video ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(calls("primary", c.video ? "rewarded" : "interstitial", "show"), 1u);
        engine.random().clearQueue();
    }
}

}  // namespace
}  // namespace adstest
