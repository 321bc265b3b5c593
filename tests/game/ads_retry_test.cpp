// Retries of failed loads (30 s after the frame hook's stamp, ten at most) and the rewarded reload
// 10 s after a close, all on real time while the game is stopped.
#include <string>
#include <vector>

#include "tests/game/ads_fixture.h"

namespace adstest {
namespace {

using Retry = AdsTest;

// Makes loads fail by script and steps frames until the service loads again, checking the time,
// the number and the reset of its retries. The three kinds keep their error flag, time stamp and
// failure count in separate fields, so pointers to them let one loop body serve all three and read
// live values. Load outcomes are scripted before startService, because the first load has already
// failed when it returns.
struct KindState {
    bool* error;
    float* stamp;
    int* failed;
};

// Any name other than banner and interstitial gets the rewarded fields. The pointers lead into the
// service, so they are fetched again for each new service and must not outlive it.
KindState stateOf(CorvaneAds& a, const std::string& kind) {
    if (kind == "banner") return {&a.isBarLoadError, &a.lastLoadBarTime, &a.barFailedCount};
    if (kind == "interstitial") return {&a.isSpotoLoadError, &a.lastLoadSpotTime, &a.spotFailedCount};
    return {&a.isVideoLoadError, &a.lastLoadVideoTime, &a.videoFailedCount};
}

TEST_F(Retry, FailedLoadIsRetriedThirtySecondsAfterItsStamp) {
    for (const std::string kind : {"banner", "interstitial", "rewarded"}) {
        SCOPED_TRACE(kind);
        freshCase();
        // One scripted failure covers the first load only; the retry then fills, which the end of
        // the loop relies on.
        nets->scriptLoads(kind, {false});
        CorvaneAds* a = startService(0);
        engine::setTimeScale(0.f);  // retries run on real time
        const KindState st = stateOf(*a, kind);
        ASSERT_TRUE(*st.error);
        EXPECT_EQ(*st.failed, 1);
        // Copied by value so that a later stamp by the service cannot move the reference point of
        // the checks below.
        const float stamp = *st.stamp;
        const std::size_t loads = calls("primary", kind.c_str(), "load");
        // A banner retry takes a percentage draw first, and 0 passes it. The other two kinds need
        // none.
        if (kind == "banner") queueDraws({0});
        float before = 0;
        while (calls("primary", kind.c_str(), "load") == loads) {
            // Keeps the clock reading from just before the latest frame. When the loop ends, this
            // reading is under 30 s from the stamp and the current one is not, which pins the
            // retry to a single frame.
            before = static_cast<float>(now());
            engine.frame();
            ASSERT_LT(now(), stamp + 31.0) << "no retry";
        }
        EXPECT_LT(before - stamp, 30.f) << "not before 30 s after the stamp";
        EXPECT_GE(static_cast<float>(now()) - stamp, 30.f);
        EXPECT_FALSE(*st.error) << "the retry clears the flag until its own outcome";
        runSeconds(0.2);
        EXPECT_FALSE(*st.error) << "the retried load filled";
        EXPECT_EQ(*st.failed, 0);
    }
}

TEST_F(Retry, TenRetriesAtMostAfterConsecutiveFailures) {
    for (const std::string kind : {"banner", "interstitial", "rewarded"}) {
        SCOPED_TRACE(kind);
        freshCase();
        // One failure more than the eleven loads expected, so an extra load would fail too and
        // raise the count instead of resetting it.
        nets->scriptLoads(kind, std::vector<bool>(12, false));
        CorvaneAds* a = startService(0);
        if (kind == "banner")
            for (int i = 0; i < 10; ++i) queueDraws({0});
        // Eleven spans of 30.5 s leave room for ten waits of 30 s and for the time each load takes
        // to fail.
        runSeconds(11 * 30.5);
        EXPECT_EQ(calls("primary", kind.c_str(), "load"), 11u) << "the first load and ten retries";
        EXPECT_EQ(*stateOf(*a, kind).failed, 11);
        EXPECT_TRUE(*stateOf(*a, kind).error);
        EXPECT_EQ(engine.random().queued(), 0u);
        runSeconds(100);
        EXPECT_EQ(calls("primary", kind.c_str(), "load"), 11u) << "none after the eleventh failure";
    }
}

TEST_F(Retry, LoadFromAnotherPathIsMadeRegardlessOfTheCountAndResetsIt) {
    // Eleven failures use up the retries, and the twelfth load, made by the show attempt, fills.
    nets->scriptLoads("interstitial", std::vector<bool>(11, false));
    CorvaneAds* a = startService();
    runSeconds(11 * 30.5);
    ASSERT_EQ(a->spotFailedCount, 11);
    CorvaneAds::s_ShowInterstitial(0.f, nullptr, false);
    frames(1);  // the show attempt finds it unloaded and loads again
    EXPECT_EQ(calls("primary", "interstitial", "load"), 12u);
    runSeconds(0.2);
    EXPECT_EQ(a->spotFailedCount, 0);
    EXPECT_FALSE(a->isSpotoLoadError);
}

TEST_F(Retry, ClosedRewardedAdReloadsTenSecondsAfterItsStampWhileStopped) {
    CorvaneAds* a = startService();
    ASSERT_TRUE(a->IsRewardVideoReady_Primary());
    engine::setTimeScale(0.f);
    CorvaneAds::s_ShowRewardVideo([](bool) {});
    frames(1);
    ASSERT_TRUE(nets->endAdvert(sdk::EndAction::Close));
    // Taken before the service has handled the close, so the loop below waits for the first load
    // after it.
    const std::size_t loads = calls("primary", "rewarded", "load");
    while (!a->isVideoClosed) engine.frame();
    EXPECT_FALSE(a->updateVideoCloseTime) << "stamped in the frame of the close";
    const float stamp = a->lastVideoCloseTime;
    EXPECT_NEAR(stamp, now(), 1e-3);
    float before = 0;
    // Same bracketing as for the failed loads: the frame that reloads must be the one that crosses
    // 10 s.
    while (calls("primary", "rewarded", "load") == loads) {
        before = static_cast<float>(now());
        engine.frame();
        ASSERT_LT(now(), stamp + 11.0) << "no reload";
    }
    EXPECT_LT(before - stamp, 10.f);
    EXPECT_GE(static_cast<float>(now()) - stamp, 10.f);
    EXPECT_FALSE(a->isVideoClosed);
}

}  // namespace
}  // namespace adstest
