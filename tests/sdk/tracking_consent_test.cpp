// The tracking-consent binding: asked once per process, answers delivered to receivers at platform
// messages, errors, and the answer remembered for a later run.
#include <fstream>

#include "sdk/tracking_consent.h"
#include "tests/sdk/sdk_fixture.h"

using sdktest::SdkTest;

namespace {

// Runs the consent request from configuration to delivery: configure() sets how the simulated
// platform responds, requestAuthorization() asks, and running frames lets the answer reach
// receiver components in the scene. A receiver keeps its answers in order of arrival, so the tests
// can check their number as well as their content. The remembered answer is tested by swapping the
// ad-network module for a second one over the same data folder.
struct AnswerReceiver : engine::Component, sdk::tracking::ConsentReceiver {
    std::vector<std::string> answers;
    void SetResult(const std::string& r) override { answers.push_back(r); }
};

class TrackingConsent : public SdkTest {
protected:
    AnswerReceiver* addReceiver(bool active = true) {
        auto* o = engine.world().createObject("Tracking");
        o->setActive(active);
        return o->addComponent<AnswerReceiver>();
    }
};

TEST_F(TrackingConsent, TheAnswerArrivesAfterItsDelayAtPlatformMessagesOnce) {
    configure(R"({"consent": {"mode": "answer", "answer": "3", "delay": 0.5}})");
    AnswerReceiver* a = addReceiver();
    AnswerReceiver* inactive = addReceiver(false);
    sdk::tracking::requestAuthorization();
    sdk::tracking::requestAuthorization();
    EXPECT_TRUE(nets.consentWaiting());
    ASSERT_TRUE(runUntil([&] { return !a->answers.empty(); }));
    // The tolerance is 1.5 / 60 = 0.025 s, because delivery falls on a frame and not at exactly
    // 0.5 s.
    EXPECT_NEAR(now(), 0.5, 1.5 / 60);
    // Leaves time for a second answer to turn up if the second request had been passed on.
    frames(60);
    EXPECT_EQ(a->answers, std::vector<std::string>{"3"}) << "asked twice, answered once";
    EXPECT_TRUE(inactive->answers.empty());
    EXPECT_EQ(nets.callCount("tracking", "", "requestAuthorization"), 1u);
}

TEST_F(TrackingConsent, ARefusingPlatformRaisesAnError) {
    configure(R"({"consent": {"mode": "error"}})");
    EXPECT_THROW(sdk::tracking::requestAuthorization(), sdk::tracking::Error);
    // The refused request still counts as the one request, so this call does nothing instead of
    // throwing again.
    EXPECT_NO_THROW(sdk::tracking::requestAuthorization()) << "only the first request asks";
}

TEST_F(TrackingConsent, WithoutAnswerItWaitsUntilThePlayerAnswersAndAnEmptyAnswerKeepsItOpen) {
    configure(R"({"consent": {"mode": "never"}})");
    AnswerReceiver* r = addReceiver();
    EXPECT_FALSE(nets.answerConsent("0")) << "nothing asked yet";
    sdk::tracking::requestAuthorization();
    frames(120);
    EXPECT_TRUE(r->answers.empty());
    EXPECT_TRUE(nets.answerConsent(""));
    engine.frame();
    EXPECT_EQ(r->answers, std::vector<std::string>{""});
    EXPECT_TRUE(nets.consentWaiting());
    EXPECT_TRUE(nets.answerConsent("0"));
    // answerConsent() accepts the answer but delivers nothing itself; the receiver sees it in the
    // next frame.
    EXPECT_EQ(r->answers.size(), 1u);
    engine.frame();
    EXPECT_EQ(r->answers.back(), "0");
    EXPECT_FALSE(nets.consentWaiting());
}

TEST_F(TrackingConsent, ALaterRunGetsTheRememberedAnswerAtOnce) {
    configure(R"({"consent": {"answer": "2", "delay": 0.5}})");
    sdk::tracking::requestAuthorization();
    // The file is read straight afterwards, so the answer must have been given by then.
    ASSERT_TRUE(runUntil([&] { return !nets.consentWaiting(); }));
    std::ifstream stored(dataDir.path() / "tracking-consent.txt");
    std::string line;
    std::getline(stored, line);
    EXPECT_EQ(line, "2");

    // A new process on the same data folder: the configured answer no longer matters.
    sdk::AdNetworks later;
    engine.removeModule(&nets);
    engine.addModule(&later);
    std::string error;
    ASSERT_TRUE(later.configure(R"({"consent": {"answer": "0", "delay": 5}})", error));
    AnswerReceiver* r = addReceiver();
    sdk::tracking::requestAuthorization();
    engine.frame();
    // One frame is enough despite the 5 s delay, and the stored "2" wins over the configured "0".
    EXPECT_EQ(r->answers, std::vector<std::string>{"2"});
    // The second module is a local, so it leaves the engine before it is destroyed, and the
    // fixture's own module goes back in.
    engine.removeModule(&later);
    engine.addModule(&nets);
}

TEST(TrackingConsentNoPlatform, RequestingWithoutABindingRaisesAnError) {
    engine::Engine e;
    EXPECT_THROW(sdk::tracking::requestAuthorization(), sdk::tracking::Error);
}

}  // namespace
