// Configuration text of the simulated networks and the automation command `ads`.
#include <nlohmann/json.hpp>

#include "sdk/automation.h"
#include "sdk/config.h"
#include "sdk/primary_ads.h"
#include "tests/sdk/sdk_fixture.h"

using sdktest::SdkTest;

namespace {

// Checks how configuration text for the simulated ad networks is read, and how the `ads`
// automation command reports on and drives those networks. The configuration tests hand JSON to
// applyConfigJson or configureFile and look at the resulting config, script or error text. The
// automation tests send a request through the fixture's ads() helper, which folds the return value
// and error text into the reply. Between requests they run engine frames where needed, since loads
// complete and events arrive as frames run.
TEST(AdsConfig, BadTextIsRefusedWithTheKeyAndLeavesTheConfigAlone) {
    struct Case {
        const char* json;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"{", "not valid JSON"},
        {"[]", "top level: expected an object"},
        {R"({"fillrate": 1})", "fillrate: unknown key"},
        {R"({"kinds": {"banner": {"fillRate": 2}}})", "kinds.banner.fillRate: must lie in 0"},
        {R"({"kinds": {"banner": {"delay": 2}}})", "kinds.banner.delay: unknown key"},
        {R"({"viewer": "stare"})", "viewer: must be one of"},
        {R"({"latency": "soon"})", "latency: expected a number, found string"},
        {R"({"consent": {"mode": "maybe"}})", "consent.mode: \"maybe\" is not one of"},
        {R"({"video": {"placements": []}})", "video.placements: expected a non-empty array"},
        {R"({"script": {"banner": ["fill", "maybe"]}})", "script.banner: every entry must be"},
        {R"({"seed": -1})", "seed: expected a whole number"},
        {R"({"latency": 0.1, "viewer": 3})", "viewer: must be one of"},
    };
    for (const Case& c : cases) {
        sdk::NetworkConfig config;
        std::string error;
        EXPECT_FALSE(sdk::applyConfigJson(c.json, config, nullptr, error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " gave: " << error;
        // 0.5 is the untouched default. The last case matters most: its latency of 0.1 is valid
        // and comes before the bad viewer, so still reading 0.5 shows that no part of a refused
        // text is applied.
        EXPECT_EQ(config.defaults.latency, 0.5) << "a refused text changes nothing";
    }
}

TEST(AdsConfig, KeysApplyOnTopOfWhatIsThere) {
    sdk::NetworkConfig config;
    sdk::Script script;
    std::string error;
    ASSERT_TRUE(sdk::applyConfigJson(
        R"({"fillRate": 0.25, "kinds": {"banner": {"latency": 2}}, "viewer": "skip",
            "video": {"placements": ["a", "b"], "defaultPlacement": "b"},
            "consent": {"mode": "dialog", "remember": false},
            "script": {"interstitial": ["fill", "fail"], "viewer": ["close"]}})",
        config, &script, error))
        << error;
    EXPECT_EQ(config.kind("banner").latency, 2);
    EXPECT_EQ(config.kind("banner").fillRate, 0.25) << "a kind starts from the defaults given before it";
    EXPECT_EQ(config.kind("rewarded").fillRate, 0.25);
    EXPECT_EQ(config.viewer, sdk::Viewer::Skip);
    EXPECT_EQ(config.videoPlacements, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(config.consent, sdk::ConsentMode::Dialog);
    EXPECT_FALSE(config.rememberConsent);
    // Load outcomes and viewer endings are kept apart: "interstitial" makes the single entry in
    // loads, while "viewer" goes into viewers. In the entry, true stands for "fill" and false for
    // "fail".
    ASSERT_EQ(script.loads.size(), 1u);
    EXPECT_EQ(script.loads[0].second, (std::vector<bool>{true, false}));
    EXPECT_EQ(script.viewers, std::vector<sdk::Viewer>{sdk::Viewer::Close});
    ASSERT_TRUE(sdk::applyConfigJson(R"({"latency": 1})", config, &script, error));
    EXPECT_EQ(config.viewer, sdk::Viewer::Skip) << "keys not named stay";
}

TEST(AdsConfig, TheShippedFileIsValid) {
    sdk::AdNetworks n;
    std::string error;
    EXPECT_TRUE(n.configureFile(std::filesystem::path(TOVREN_CONTENT_DIR) / "ads.json", error)) << error;
    EXPECT_FALSE(n.configureFile("/nonexistent/ads.json", error));
    EXPECT_EQ(error, "ads config: cannot read /nonexistent/ads.json");
}

// Tests that drive the networks through JSON requests. automationAds gets no engine or networks as
// an argument, so it has to find the ones the fixture plugged in.
class AdsAutomation : public SdkTest {
protected:
    /// The request as the protocol hands it over; the reply with "ok" (and "error") as it answers.
    nlohmann::ordered_json ads(const std::string& request) {
        nlohmann::ordered_json reply = nlohmann::ordered_json::object();
        std::string error;
        const bool ok = sdk::automationAds(nlohmann::ordered_json::parse(request), reply, error);
        reply["ok"] = ok;
        if (!ok) reply["error"] = error;
        return reply;
    }
};

TEST_F(AdsAutomation, ListsWhatWasRequestedLoadedAndShownAndEndsTheAdvertOnScreen) {
    // With "wait" the advert stays up until an action ends it, and the scripted "fill" makes the
    // first rewarded load succeed whatever the fill rate.
    auto reply = ads(R"({"configure": {"latency": 0, "viewer": "wait", "script": {"rewarded": ["fill"]}}})");
    ASSERT_TRUE(reply["ok"]) << reply.dump();
    auto ad = std::make_shared<sdk::primary::RewardedAd>("unit");
    bool rewarded = false;
    ad->onUserEarnedReward += [&](sdk::primary::RewardedAd&, const sdk::primary::Reward&) { rewarded = true; };
    ad->loadAd(sdk::primary::AdRequest::Builder().build());
    // The load was asked for before any frame ran, so its request is recorded at frame 0; this
    // frame delivers the result, recorded at frame 1.
    engine.frame();
    ad->show();
    engine.frame();
    reply = ads("{}");
    ASSERT_TRUE(reply["ok"]);
    ASSERT_EQ(reply["requested"].size(), 1u);
    EXPECT_EQ(reply["requested"][0]["network"], "primary");
    EXPECT_EQ(reply["requested"][0]["kind"], "rewarded");
    EXPECT_EQ(reply["requested"][0]["frame"], 0);
    EXPECT_EQ(reply["loaded"][0]["filled"], true);
    EXPECT_EQ(reply["loaded"][0]["frame"], 1);
    EXPECT_EQ(reply["shown"][0]["ended"], "");
    EXPECT_EQ(reply["onScreen"]["kind"], "rewarded");
    EXPECT_EQ(reply["onScreen"]["viewer"], "wait");
    EXPECT_EQ(reply["since"], nullptr);

    // The action is carried out before the reply is filled in: the same reply already says
    // "watched" and has nothing on screen. The request from frame 0 falls outside "since": 1,
    // while the show, made after frame 1 ran, stays listed.
    reply = ads(R"({"action": "finish", "since": 1})");
    ASSERT_TRUE(reply["ok"]);
    EXPECT_EQ(reply["requested"].size(), 0u) << "records before frame 1 are left out";
    EXPECT_EQ(reply["shown"][0]["ended"], "watched");
    EXPECT_EQ(reply["onScreen"], nullptr);
    engine.frame();
    EXPECT_TRUE(rewarded);

    reply = ads(R"({"action": "skip"})");
    EXPECT_FALSE(reply["ok"]);
    EXPECT_EQ(reply["error"], "ads: no advert is on screen to skip");
}

TEST_F(AdsAutomation, BadRequestsSayWhatIsWrong) {
    // Messages are compared whole here, prefixes included. A configuration error keeps its own
    // "ads config: " prefix behind the command's "ads: ".
    for (auto [request, message] : std::vector<std::pair<const char*, const char*>>{
             {"[1]", "ads: the request is not a JSON object"},
             {R"({"action": "rewind"})", "ads: \"action\" must be \"finish\", \"skip\" or \"close\""},
             {R"({"configure": {"viewer": "stare"}})", "ads: ads config: viewer: must be one of watch, close, skip, fail, wait"},
             {R"({"consent": "3"})", "ads: no consent question is waiting for an answer"},
             {R"({"since": "x"})", "ads: \"since\" must be a frame number"}}) {
        const auto reply = ads(request);
        EXPECT_FALSE(reply["ok"]) << request;
        EXPECT_EQ(reply["error"], message) << request;
    }
}

TEST_F(AdsAutomation, ClearForgetsTheRecordsAfterTheReply) {
    auto ad = std::make_shared<sdk::primary::InterstitialAd>("unit");
    ad->loadAd(sdk::primary::AdRequest::Builder().build());
    // No frame runs after loadAd, so the load is still in flight, yet its request is already
    // recorded. The reply to "clear" still lists it, and the next reply is empty.
    EXPECT_EQ(ads(R"({"clear": true})")["requested"].size(), 1u);
    EXPECT_EQ(ads("{}")["requested"].size(), 0u);
}

}  // namespace
