// Tracking consent: the ad service starts only once the question has an answer (or an error), once;
// later consent components stay inert. The whole start-up as automation sees it.
#include <nlohmann/json.hpp>

#include "game/ads/corvane_ads.h"
#include "game/game_state.h"
#include "game/services/ios_tracking.h"
#include "sdk/automation.h"
#include "tests/game/services_fixture.h"

using game::CorvaneAds;
using game::iOSTracking;
using servicestest::ServicesTest;

namespace {

// Follows consent from the question to the ad service. An iOSTracking component asks as it is
// created, and its result stays empty until an answer or an error code arrives; a waiting routine
// then creates a single CorvaneAds. The tests steer the answer through the simulated networks'
// settings, answerConsent or a direct SetResult, and count CorvaneAds components to see when the
// service appears and that it appears once. Networks have to be configured before the component is
// added, because the question goes out at that moment.
class Consent : public ServicesTest {
protected:
    iOSTracking* addTracking(const std::string& name = "Tracking") {
        return engine.world().createObject(name)->addComponent<iOSTracking>();
    }
    [[nodiscard]] std::size_t services() { return engine.world().findComponents<CorvaneAds>().size(); }
};

TEST_F(Consent, ABindingErrorStartsTheServiceInsideTheCreationHook) {
    configure(R"({"consent": {"mode": "error"}})");
    iOSTracking* t = addTracking();
    // An error is stored as the text "-1". It is not empty, so it counts as an answer and there is
    // nothing to wait for.
    EXPECT_EQ(t->result(), "-1");
    EXPECT_EQ(services(), 1u) << "created before any frame ran";
    frames(3);
    EXPECT_EQ(services(), 1u);
    EXPECT_EQ(CorvaneAds::live(), engine.world().findComponents<CorvaneAds>()[0]);
}

TEST_F(Consent, TheServiceStartsInTheFrameTheAnswerArrivesWhateverTheAnswer) {
    for (const char* answer : {"0", "3", "denied"}) {
        SCOPED_TRACE(answer);
        engine.world().destroyAll();
        // The ad state lives outside the world, so destroying the objects does not reset it.
        game::gameState().ads = {};  // each answer starts the service as a new run does
        // Each answer gets its own network session in place of the fixture's, so an earlier answer
        // or call cannot leak into the next round.
        sdk::AdNetworks fresh(servicestest::waitingNetworks());
        engine.removeModule(&nets);
        engine.addModule(&fresh);
        std::string error;
        // The raw string ends inside an open quote; the answer and the closing quote and braces
        // complete it, as in "answer": "0"}}.
        ASSERT_TRUE(fresh.configure(std::string(R"({"consent": {"mode": "answer", "delay": 0.5, "answer": ")") + answer + "\"}}",
                                    error));
        const double asked = now();
        iOSTracking* t = addTracking();
        EXPECT_TRUE(t->object().keepAcrossLoads());
        while (t->result().empty()) {
            EXPECT_EQ(services(), 0u) << "nothing starts before the answer";
            engine.frame();
            // Ends the loop with a failure if the answer, due after 0.5 s, has not come within 2
            // s.
            ASSERT_LT(now(), asked + 2.0);
        }
        EXPECT_EQ(t->result(), answer);
        EXPECT_NEAR(now(), asked + 0.5, 1.0 / 60 + 1e-9);
        EXPECT_EQ(services(), 1u) << "the waiting routine resumes after platform messages, in the same frame";
        frames(60);
        EXPECT_EQ(services(), 1u);
        // The objects go before the session they used, which is a local that dies with this round;
        // then the fixture's own networks return.
        engine.world().destroyAll();
        engine.removeModule(&fresh);
        engine.addModule(&nets);
    }
}

TEST_F(Consent, AnEmptyAnswerKeepsWaitingAndAnyTextStartsTheServiceOnceInTheNextFrame) {
    iOSTracking* t = addTracking();
    frames(10);
    t->SetResult("");
    frames(10);
    EXPECT_EQ(services(), 0u);
    t->SetResult("2");
    // SetResult only stores the text. The waiting routine notices it when it resumes in the next
    // frame, hence no service yet.
    EXPECT_EQ(services(), 0u);
    engine.frame();
    EXPECT_EQ(services(), 1u);
    // The routine has ended by now, so a later answer has nothing left to start.
    t->SetResult("3");
    frames(10);
    EXPECT_EQ(services(), 1u);
}

TEST_F(Consent, ASecondComponentNeitherAsksAgainNorLaunchesAnotherService) {
    iOSTracking* first = addTracking("First");
    // Only the registered component is kept across loads, so `first` is still there when the next
    // scene brings its own.
    engine.world().destroySceneObjects();  // a scene load: the first is kept
    iOSTracking* later = addTracking("Later");
    EXPECT_EQ(iOSTracking::registered(), first);
    EXPECT_FALSE(later->object().keepAcrossLoads());
    // Still one request after both components were created: the later one sees that another is
    // registered and does not ask.
    EXPECT_EQ(nets.callCount("tracking", "", "requestAuthorization"), 1u);
    EXPECT_TRUE(nets.answerConsent("3"));
    frames(3);
    EXPECT_EQ(first->result(), "3");
    EXPECT_EQ(later->result(), "3") << "the answer reaches every receiver";
    EXPECT_EQ(services(), 1u);
}

TEST_F(Consent, AnAnswerInTheFrameASceneLoadCompletesKeepsTheService) {
    engine.scenes().setBuildList({"Next"});
    // The builder answers with an empty scene, so whatever is found after the load was carried
    // over from before it.
    engine.scenes().setBuilder([](const std::string&, std::vector<std::unique_ptr<engine::SceneObject>>& roots,
                                  std::string&) {
        roots.clear();
        return true;
    });
    addTracking();
    frames(2);
    ASSERT_TRUE(nets.answerConsent("3"));  // heard at the next frame's platform messages
    ASSERT_TRUE(engine.scenes().loadScene("Next"));  // carried out at the end of that frame
    // One frame holds it all in this order: the answer is heard, the routine makes the service,
    // then the load removes whatever is not kept. The service has to be marked as kept before that
    // last step.
    engine.frame();
    EXPECT_EQ(engine.scenes().activeName(), "Next");
    frames(3);
    EXPECT_EQ(services(), 1u) << "the service made in the loading frame survives the load";
    ASSERT_NE(CorvaneAds::live(), nullptr);
    EXPECT_TRUE(CorvaneAds::live()->object().keepAcrossLoads());
}

TEST_F(Consent, StartUpAsAutomationSeesIt) {
    // The menu's consent component; the service then requests an interstitial and a rewarded ad at
    // its start, and the banner 3 s of game time later (a draw of 5 passes the banner's 10 %).
    configure(R"({"consent": {"mode": "answer", "delay": 0.5}, "video": {"supported": false}})");
    addTracking();
    engine.random().queue(5);
    double started = -1;
    // 360 frames are 6 s, enough for the consent delay of 0.5 s and the banner's 3 s after it,
    // with time left for the load.
    for (int i = 0; i < 60 * 6; ++i) {
        engine.frame();
        if (started < 0 && CorvaneAds::live()) started = engine.clock().time;
    }
    nlohmann::ordered_json reply = nlohmann::ordered_json::object();
    std::string error;
    ASSERT_TRUE(sdk::automationAds(nlohmann::ordered_json::object(), reply, error)) << error;
    // The settings above name no answer, so this is the simulated network's default.
    EXPECT_EQ(reply["consent"]["answer"], "3");
    const auto& requested = reply["requested"];
    ASSERT_EQ(requested.size(), 3u) << reply.dump();
    EXPECT_EQ(requested[0]["kind"], "interstitial");
    EXPECT_EQ(requested[1]["kind"], "rewarded");
    EXPECT_EQ(requested[2]["kind"], "banner");
    const std::int64_t startFrame = requested[0]["frame"];
    EXPECT_EQ(requested[1]["frame"], startFrame);
    // Frames are turned into seconds at 60 a second, so the banner must follow about 180 frames
    // after the first request, give or take two.
    EXPECT_NEAR(static_cast<double>(requested[2]["frame"].get<std::int64_t>() - startFrame) / 60.0, 3.0, 2.0 / 60);
    EXPECT_EQ(reply["loaded"].size(), 3u);
    EXPECT_EQ(reply["banner"], nullptr) << "the game has not asked for it: hidden as it loads";
}

}  // namespace
