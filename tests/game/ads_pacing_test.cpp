// Interstitial pacing: scheduling ahead on real time, the 15-second gap, forced requests, one slot
// with one close action, the percentage draw at show time, the paid edition, and AdUtil's counter.
#include <vector>

#include "game/ads/ad_util.h"
#include "tests/game/ads_fixture.h"

namespace adstest {
namespace {

using Pacing = AdsTest;

// Steps the ad service through simulated frames to pin down when an interstitial is shown and when
// the caller's action runs. A request either records a due time and a close action in the service,
// or is answered within the call. The frame that reaches the due time then shows the advert or
// runs the action at once. Tests queue the percentage draw before stepping over that time and end
// the shown advert by hand, since the action waits for the close. The last-closed time and the
// mode are reached through static accessors, so tests set them directly.
TEST_F(Pacing, FirstRequestIsShownAndItsActionRunsOnClose) {
    CorvaneAds* a = startService();
    ASSERT_EQ(calls("primary", "interstitial", "load"), 1u);
    int ran = 0;
    CorvaneAds::s_ShowInterstitial(0.1f, [&] { ++ran; }, false);
    EXPECT_TRUE(a->bShowInterstitial) << "the pacing clock starts at -100: never held back";
    const float due = a->fShowInterstitial;
    EXPECT_NEAR(due, now() + 0.1, 1e-3);

    // The comparison is inclusive: a draw of 95 against a setting of 95 still shows. It has to be
    // queued before the frame that reaches the due time, because that frame takes it.
    queueDraws({95});  // the setting itself passes
    runToJustBefore(due);
    EXPECT_EQ(calls("primary", "interstitial", "show"), 0u) << "not before its due time";
    engine.frame();
    EXPECT_EQ(calls("primary", "interstitial", "show"), 1u);
    EXPECT_FALSE(a->bShowInterstitial);
    EXPECT_NEAR(CorvaneAds::LastInterstitialAdClosedTime(), now(), 1e-3) << "stamped at show";
    EXPECT_EQ(ran, 0) << "the action waits for the close";

    frames(2);
    ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Close));
    frames(2);
    EXPECT_EQ(ran, 1);
    EXPECT_NEAR(CorvaneAds::LastInterstitialAdClosedTime(), now(), 0.05) << "stamped again at close";
    EXPECT_EQ(calls("primary", "interstitial", "destroy"), 1u) << "the shown one is replaced";
    EXPECT_EQ(calls("primary", "interstitial", "load"), 2u) << "a fresh interstitial loads after every close";
    // The slot is emptied once the action has run, so a later close has nothing left to call a
    // second time.
    EXPECT_EQ(a->mOnInterstitialAdClosedFunc, nullptr);
}

TEST_F(Pacing, GapAfterTheLastInterstitial) {
    struct Case {
        float sinceLast;
        bool force;
        bool scheduled;
    };
    // The rows sit 0.1 s on either side of the 15 s limit and not on it, so rounding in the float
    // subtraction below cannot decide the result. One second with force set is scheduled although
    // 1 is far below 15.
    const std::vector<Case> cases{
        {1.f, false, false}, {10.f, false, false}, {14.9f, false, false},
        {15.1f, false, true}, {1.f, true, true},   {200.f, false, true},
    };
    CorvaneAds* a = startService();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "since last " << c.sinceLast << " force " << c.force);
        // One service serves all rows, so what the previous row left is cleared here. The empty
        // lambda stands for an action that is already pending; with a null slot the check that a
        // held-back request drops it would prove nothing.
        a->bShowInterstitial = false;
        a->mOnInterstitialAdClosedFunc = [] {};
        // The accessor returns a reference, so the stamp is moved back instead of running the
        // clock forward. With 14.9, the service sees an advert closed 14.9 s ago.
        CorvaneAds::LastInterstitialAdClosedTime() = static_cast<float>(now()) - c.sinceLast;
        int ran = 0;
        CorvaneAds::s_ShowInterstitial(0.5f, [&] { ++ran; }, c.force);
        EXPECT_EQ(a->bShowInterstitial, c.scheduled);
        EXPECT_EQ(ran, c.scheduled ? 0 : 1) << "held back: the action runs at once, within the call";
        EXPECT_EQ(a->mOnInterstitialAdClosedFunc != nullptr, c.scheduled)
            << "held back: a pending close action is dropped";
    }
}

TEST_F(Pacing, HeldBackRequestLeavesAForcedScheduleWithoutItsAction) {
    CorvaneAds* a = startService();
    // One second after the last interstitial the forced request passes and the unforced one is
    // held back, which is the pair this test needs.
    CorvaneAds::LastInterstitialAdClosedTime() = static_cast<float>(now()) - 1.f;
    int forcedRan = 0, heldRan = 0;
    CorvaneAds::s_ShowInterstitial(1.f, [&] { ++forcedRan; }, true);
    const float due = a->fShowInterstitial;
    // The held-back request runs its own action at once and clears the single action slot, but
    // leaves the flag and due time alone. The advert scheduled by the forced request therefore
    // goes ahead with nothing to call on its close.
    CorvaneAds::s_ShowInterstitial(0.1f, [&] { ++heldRan; }, false);
    EXPECT_EQ(heldRan, 1);
    EXPECT_TRUE(a->bShowInterstitial);
    EXPECT_EQ(a->fShowInterstitial, due) << "the forced schedule keeps its due time";

    queueDraws({0});
    runSeconds(1.1);
    EXPECT_EQ(calls("primary", "interstitial", "show"), 1u) << "still shown when due";
    ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Close));
    frames(2);
    EXPECT_EQ(forcedRan, 0) << "its action was dropped by the held-back request";
}

TEST_F(Pacing, SecondRequestReplacesTheFirstAndItsAction) {
    CorvaneAds* a = startService();
    int first = 0, second = 0;
    CorvaneAds::s_ShowInterstitial(0.1f, [&] { ++first; }, false);
    // Half of the 0.1 s delay passes, so the first request is still pending when the second
    // arrives. Its due time then moves from 0.1 s to about 0.15 s after the first call.
    runSeconds(0.05);
    const double secondAt = now();
    CorvaneAds::s_ShowInterstitial(0.1f, [&] { ++second; }, false);
    EXPECT_NEAR(a->fShowInterstitial, secondAt + 0.1, 1e-3) << "the due time moves";

    queueDraws({0});
    // Long enough to pass both the old and the new due time, so a show left over from the first
    // request would be counted as well.
    runSeconds(0.2);
    EXPECT_EQ(calls("primary", "interstitial", "show"), 1u) << "one slot: one show";
    // Ending with Finish runs the close action just as Close does in the other tests.
    ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Finish));
    frames(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(Pacing, NothingShownWhenDueRunsTheActionThen) {
    // Primary only, so the video network is not tried; the interstitial is loaded in every case
    // except the first, where its load failed.
    struct Case {
        const char* what;
        bool loaded;
        // -1 queues no draw for the row.
        int draw;
        bool shown;
    };
    const std::vector<Case> cases{
        {"not loaded", false, -1, false},
        {"draw 96 above the setting 95", true, 96, false},
        {"draw 99", true, 99, false},
        {"draw 0", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshCase();
        // Scripted between freshCase and startService, because the service makes its first
        // interstitial load while starting.
        if (!c.loaded) nets->scriptLoads("interstitial", {false});
        startService();
        CorvaneAds::s_mode() = game::OpAdMode::PrimaryOnly;
        int ran = 0;
        CorvaneAds::s_ShowInterstitial(0.1f, [&] { ++ran; }, false);
        if (c.draw >= 0) queueDraws({c.draw});
        runToJustBefore(ads->fShowInterstitial);
        EXPECT_EQ(ran, 0);
        // Counted after the run up to the due time, so the difference below holds only the loads
        // made in the due frame itself.
        const std::size_t loadsBefore = calls("primary", "interstitial", "load");
        engine.frame();  // the first frame at or after the due time
        // Nothing left in the queue means the due frame took the draw, so the outcome really came
        // from the number in the row.
        EXPECT_EQ(engine.random().queued(), 0u);
        EXPECT_EQ(calls("primary", "interstitial", "show"), c.shown ? 1u : 0u);
        EXPECT_EQ(ran, c.shown ? 0 : 1) << "runs at the due time when nothing showed";
        EXPECT_EQ(calls("primary", "interstitial", "load") - loadsBefore, c.loaded ? 0u : 1u)
            << "an unloaded interstitial is reloaded at once; a loaded one is kept for the next attempt";
    }
}

TEST_F(Pacing, UnknownModeShowsNothing) {
    startService();
    CorvaneAds::s_mode() = game::OpAdMode::Unknown;
    int ran = 0;
    CorvaneAds::s_ShowInterstitial(0.1f, [&] { ++ran; }, false);
    runSeconds(0.2);
    EXPECT_EQ(calls("primary", "interstitial", "show"), 0u);
    // The action runs although nothing could be shown, so a caller waiting for it to go on is not
    // left hanging.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(engine.random().queued(), 0u);
}

TEST_F(Pacing, ScheduledInterstitialRunsOnRealTimeWhileStopped) {
    CorvaneAds* a = startService();
    // With game time stopped, a due time measured on scaled time would not be reached in the 0.12
    // s below.
    engine::setTimeScale(0.f);
    // A null action is a valid request: the advert is scheduled and shown without one.
    CorvaneAds::s_ShowInterstitial(0.1f, nullptr, false);
    queueDraws({0});
    runSeconds(0.12);
    EXPECT_FALSE(a->bShowInterstitial);
    EXPECT_EQ(calls("primary", "interstitial", "show"), 1u);
}

TEST_F(Pacing, PaidEditionLowersOnlyTheInterstitialShare) {
    struct Case {
        bool paid;
        int draw;
        bool shown;
    };
    // Each pair straddles a share: 95 shows and 96 does not in the ordinary edition, 5 shows and 6
    // does not in the paid one.
    const std::vector<Case> cases{{false, 95, true}, {false, 96, false}, {true, 5, true}, {true, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paid " << c.paid << " draw " << c.draw);
        freshCase();
        // Written before the service starts, since the shares are set from this value during
        // start-up.
        store->setInt("isPaidVersion", c.paid ? 1 : 0);
        startService();
        EXPECT_EQ(CorvaneAds::s_showInterstitial(), c.paid ? 5 : 95);
        EXPECT_EQ(CorvaneAds::s_showAdBar(), 10);
        CorvaneAds::s_mode() = game::OpAdMode::PrimaryOnly;
        CorvaneAds::s_ShowInterstitial(0.1f, nullptr, false);
        queueDraws({c.draw});
        runSeconds(0.12);
        EXPECT_EQ(calls("primary", "interstitial", "show"), c.shown ? 1u : 0u);
        if (c.shown) {
            ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Close));
        }
        frames(2);
    }
}

TEST_F(Pacing, PaidEditionIsReadOnceAProcess) {
    startService();
    EXPECT_EQ(CorvaneAds::s_showInterstitial(), 95);
    // The frame after the destroy lets the old instance go before a new one starts; a second
    // service started beside a live one would remove itself.
    engine.world().destroy(&ads->object());
    frames(1);
    // Read again, this value would lower the share to 5, so the 95 below shows that the second
    // start did not read it.
    store->setInt("isPaidVersion", 1);
    startService();
    EXPECT_EQ(CorvaneAds::s_showInterstitial(), 95) << "the configuration step runs once per process";
    EXPECT_TRUE(CorvaneAds::live() == ads.get()) << "the next instance becomes the service";
}

TEST_F(Pacing, SwitchCounterRequestsOnEveryNthCall) {
    struct Case {
        int maxCount;
        std::vector<int> stored;
        std::vector<bool> requested;
    };
    // With maxCount 3 the stored counter goes 1, 2, then back to 0 on the third call, which makes
    // the request, and 1 again on the fourth. Limits of 1 and 0 both request on every call and
    // leave 0 behind.
    const std::vector<Case> cases{
        {3, {1, 2, 0, 1}, {false, false, true, false}},
        {1, {0, 0, 0}, {true, true, true}},
        {0, {0, 0}, {true, true}},
    };
    CorvaneAds* a = startService();
    int keyNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maxCount " << c.maxCount);
        // A key for each row keeps the count of one row from leaking into the next.
        const std::string key = "switches_" + std::to_string(keyNo++);
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            // Cleared before each call so that the flag shows this call's request alone. No frame
            // runs inside the loop, so nothing is shown and the 15 s gap cannot hold a request
            // back.
            a->bShowInterstitial = false;
            game::AdUtil::ShowAdWhenSwitch(0.5f, key, c.maxCount);
            EXPECT_EQ(store->getInt(key, -1), c.stored[i]) << "call " << i + 1;
            EXPECT_EQ(a->bShowInterstitial, c.requested[i]) << "call " << i + 1;
        }
    }
}

TEST_F(Pacing, WithoutServiceNothingHappens) {
    int ran = 0;
    CorvaneAds::s_ShowInterstitial(0.f, [&] { ++ran; }, true);
    CorvaneAds::s_ShowInterstitial(0.f, [&] { ++ran; }, false);
    game::AdUtil::ShowAdWhenSwitch(0.f, "no_service", 1);
    EXPECT_EQ(ran, 0) << "no service: the action is not run";
    // The default of -1 tells a counter that was written as 0 from one that was never stored.
    EXPECT_EQ(store->getInt("no_service", -1), 0) << "the counter still counts";
}

}  // namespace
}  // namespace adstest
