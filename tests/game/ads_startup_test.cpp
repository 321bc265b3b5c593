// Start-up of the ad service: one registered instance, its first requests, the paid-edition marker,
// and the static entry points without a live service.
#include <string>
#include <vector>

#include "game/ads/ad_conf.h"
#include "game/ads/cv_video_ads.h"
#include "tests/game/ads_fixture.h"

namespace adstest {
namespace {

using Startup = AdsTest;

// Follows the service from creation to destruction. The creation hook writes the paid-edition
// marker, and the start hook, a frame later, registers the instance and sends the first requests.
// While one instance is live, another removes its own object. Once the object is destroyed live()
// is null again, and the static entry points reach no SDK and call no callback.
TEST_F(Startup, StartRegistersKeepsAndRequestsInterstitialAndRewarded) {
    createService();
    EXPECT_EQ(CorvaneAds::live(), nullptr) << "registered by the start hook, not on creation";
    frames(1);
    CorvaneAds* a = CorvaneAds::live();
    ASSERT_EQ(a, ads.get());
    EXPECT_TRUE(a->object().keepAcrossLoads());
    EXPECT_TRUE(a->m_OpVideoAds) << "the video adapter sits on the service's object";
    // Handles are compared to show that both components sit on one and the same object.
    EXPECT_EQ(a->m_OpVideoAds->object().handle(), a->object().handle());
    EXPECT_EQ(a->adBarUnitId, game::AdConf::Instance().adBarUnitId.RawValue());
    EXPECT_EQ(a->adRewardVideoUnitId.size(), 38u);
    EXPECT_EQ(calls("primary", "", "initialize"), 1u);
    EXPECT_EQ(calls("primary", "interstitial", "load"), 1u);
    EXPECT_EQ(calls("primary", "rewarded", "load"), 1u);
    EXPECT_EQ(calls("primary", "banner", "create"), 0u) << "the banner waits 3 s";
    std::vector<std::string> requested;
    for (const engine::Event& e : engine.events().all())
        if (e.kind == "adRequested") requested.push_back(e.text("kind"));
    // The order counts as well: the interstitial is asked for before the rewarded video, and no
    // other request is made in the first frame.
    EXPECT_EQ(requested, (std::vector<std::string>{"interstitial", "rewarded"}));
}

TEST_F(Startup, SecondInstanceRemovesItsOwnObject) {
    CorvaneAds* first = startService();
    // Remembered so that the check below can tell the original interstitial from a replacement.
    auto* firstInterstitial = first->interstitial.get();
    engine::SceneObject* o = engine.world().createObject("Ads2");
    o->addComponent<CorvaneAds>();
    // The reference turns false when its object is destroyed, whereas the raw pointer could not be
    // tested after that.
    engine::Ref<engine::SceneObject> secondObject(o);
    // Time for the second instance to run its start hook and for the destruction it asks for to
    // take effect.
    frames(2);
    EXPECT_FALSE(secondObject) << "destroyed by its own start hook";
    EXPECT_EQ(CorvaneAds::live(), first);
    EXPECT_EQ(first->interstitial.get(), firstInterstitial);
    EXPECT_EQ(calls("primary", "interstitial", "load"), 1u) << "the second copy requested nothing";
    EXPECT_EQ(engine.world().findComponents<game::CVVideoAds>().size(), 1u);
}

TEST_F(Startup, PaidBuildMarksTheStoreOnceWhenAbsent) {
    struct Case {
        bool paidBuild;
        int storedBefore;  // -1: absent
        int storedAfter;
        int interstitialShare;
    };
    // The marker is written only by a paid build that finds none: a stored 0 stays 0 and keeps the
    // share at 95. The share follows the stored value and not the build flag, so an ordinary build
    // with a stored 1 gets 5.
    const std::vector<Case> cases{{false, -1, -1, 95}, {true, -1, 1, 5}, {true, 0, 0, 95}, {false, 1, 1, 5}};
    int caseNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paid build " << c.paidBuild << " stored " << c.storedBefore);
        freshCase();
        // Each row opens its own directory, since a marker written by one row would count as
        // already present in the next.
        store = engine::Settings::open(dir.path() / ("case" + std::to_string(caseNo++)));  // a fresh store
        ASSERT_TRUE(store);
        // Made current before the component is created, because the creation hook already looks up
        // the marker.
        engine::setCurrentSettings(store.get());
        if (c.storedBefore >= 0) store->setInt("isPaidVersion", c.storedBefore);

        auto made = engine::makeComponent<CorvaneAds>();
        // Set before the component is added, as adding it runs the creation hook that reads this
        // flag.
        made->isPaidVersion = c.paidBuild;
        engine::SceneObject* o = engine.world().createObject("Ads");
        ads = static_cast<CorvaneAds*>(o->addComponent(std::move(made)));
        // No frame has run yet, so the marker cannot have come from the start hook.
        EXPECT_EQ(store->hasKey("isPaidVersion"), c.storedAfter >= 0) << "written by the creation hook";
        EXPECT_EQ(store->getInt("isPaidVersion", -1), c.storedAfter);
        frames(1);
        EXPECT_EQ(CorvaneAds::s_showInterstitial(), c.interstitialShare);
        EXPECT_EQ(CorvaneAds::s_showAdBar(), 10);
    }
}

TEST_F(Startup, EntryPointsWithoutALiveService) {
    // Before any service, and after the service's object was destroyed.
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase == 0 ? "before start" : "after destroy");
        if (phase == 1) {
            startService();
            engine.world().destroy(&ads->object());
            frames(1);
            ASSERT_EQ(CorvaneAds::live(), nullptr);
            // Drops the calls made by the service while it was alive, so that the final check sees
            // only what the entry points cause.
            nets->clearRecords();
        }
        std::vector<bool> results;
        int ran = 0;
        CorvaneAds::AdsBannerShow(true);
        EXPECT_TRUE(CorvaneAds::sbBarStatus()) << "only the wish changes";
        // The banner wish is static and outlives the service, so it is put back to false for the
        // next phase.
        CorvaneAds::AdsBannerShow(false);
        CorvaneAds::s_ShowInterstitial(0.f, [&] { ++ran; }, true);
        CorvaneAds::s_ShowRewardVideo([&](bool ok) { results.push_back(ok); });
        EXPECT_FALSE(CorvaneAds::s_IsVideoReady());
        CorvaneAds::s_CheckVideoReady(0);
        CorvaneAds::s_ShowInterstitialOrVideo(0.f, [&](bool ok) { results.push_back(ok); });
        // The requests above have no delay, so a second of frames would bring out a show or a
        // callback that had only been put off.
        runSeconds(1);
        EXPECT_EQ(ran, 0);
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(nets->calls().empty()) << "no SDK is called";
    }
}

}  // namespace
}  // namespace adstest
