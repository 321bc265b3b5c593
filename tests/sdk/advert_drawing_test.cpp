// What the simulated networks draw: the banner strip, the full-screen card with its countdown and
// close button, and the consent dialog of a window, and what pressing their buttons does.
#include <fstream>

#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "sdk/primary_ads.h"
#include "sdk/tracking_consent.h"
#include "tests/sdk/sdk_fixture.h"

using namespace sdk::primary;
using sdktest::SdkTest;

namespace {

/// Takes the consent answer as the game's own receiver does.
struct Receiver : engine::Component, sdk::tracking::ConsentReceiver {
    std::string answer;
    void SetResult(const std::string& r) override { answer = r; }
};

class AdvertDrawing : public SdkTest {
protected:
    AdvertDrawing() {
        // The networks before the UI system, as the program adds them.
        engine.addModule(&ui);
    }
    ~AdvertDrawing() override { engine.removeModule(&ui); }

    const engine::Gui::Call* drawn(std::string_view text) { return ui.gui().find(text); }
    /// Presses and releases the pointer at the centre of `rect` over two frames.
    void press(const engine::ui::Rect& rect) {
        engine.input().queuePointer(rect.center(), true);
        engine.frame();
        engine.input().queuePointer(rect.center(), false);
        engine.frame();
    }

    engine::ui::UiSystem ui;
};

TEST_F(AdvertDrawing, TheBannerIsAStripAtTheTopWhileOnScreen) {
    configure(R"({"latency": 0})");
    auto banner = std::make_shared<BannerView>("unit", AdSize::Banner(), AdPosition::Top);
    banner->loadAd(AdRequest::Builder().build());
    engine.frame();
    engine.frame();
    const engine::Gui::Call* strip = drawn("Advertisement");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->kind, engine::Gui::Kind::Box);
    EXPECT_EQ(strip->rect.y, 0.f);
    EXPECT_NEAR(strip->rect.center().x, 640.f, 0.5f);
    EXPECT_LT(strip->rect.height, 720.f / 4);
    banner->hide();
    engine.frame();
    EXPECT_EQ(drawn("Advertisement"), nullptr);
}

TEST_F(AdvertDrawing, TheCardCountsDownAndItsCloseButtonEndsTheAdvert) {
    nets.setWindowed(true);  // the person at the screen decides
    configure(R"({"latency": 0, "advertSeconds": 5})");
    auto ad = std::make_shared<RewardedAd>("unit");
    std::vector<std::string> seen;
    ad->onUserEarnedReward += [&](RewardedAd&, const Reward&) { seen.push_back("reward"); };
    ad->onAdClosed += [&](RewardedAd&, const EventArgs&) { seen.push_back("closed"); };
    ad->loadAd(AdRequest::Builder().build());
    engine.frame();
    ad->show();
    engine.frame();
    EXPECT_NE(drawn("Reward in 5 s"), nullptr);
    frames(120);
    EXPECT_NE(drawn("Reward in 3 s"), nullptr);
    const engine::Gui::Call* close = drawn(sdk::AdNetworks::kCloseButton);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->kind, engine::Gui::Kind::Button);
    press(close->rect);
    EXPECT_EQ(nets.onScreen(), nullptr);
    engine.frame();
    EXPECT_EQ(seen, std::vector<std::string>{"closed"}) << "closed before the end: no reward";
    EXPECT_EQ(drawn(sdk::AdNetworks::kCloseButton), nullptr);
    ASSERT_EQ(nets.shown().size(), 1u);
    EXPECT_EQ(nets.shown()[0].ended, "closed");
}

TEST_F(AdvertDrawing, NothingUnderTheFullScreenCardTakesAPressUntilTheAdvertEnds) {
    nets.setWindowed(true);
    configure(R"({"latency": 0, "advertSeconds": 5})");
    // A game button filling the middle of the screen, as a level's "next" button might.
    auto* canvas = engine.world().createObject("Canvas");
    canvas->addComponent<engine::ui::Canvas>();
    auto* next = engine.world().createObject("Next", canvas);
    auto* rt = next->addComponent<engine::ui::RectTransform>();
    rt->sizeDelta = {400.f, 200.f};
    next->addComponent<engine::ui::Image>();
    int clicks = 0;
    next->addComponent<engine::ui::Button>()->addListener([&] { ++clicks; });
    const engine::ui::Rect middle{440.f, 260.f, 400.f, 200.f};

    auto ad = std::make_shared<InterstitialAd>("unit");
    ad->loadAd(AdRequest::Builder().build());
    engine.input().queuePointer(middle.center(), true);  // held down as the advert comes up
    engine.frame();
    ad->show();
    engine.frame();
    ASSERT_NE(nets.onScreen(), nullptr);
    engine.input().queuePointer(middle.center(), false);
    engine.frame();
    EXPECT_EQ(clicks, 0) << "a press held while the card came up was let go over it";
    press(middle);
    EXPECT_EQ(clicks, 0) << "the press went through the advert";
    std::string error;
    EXPECT_FALSE(engine::ui::tap(*next, &error));
    EXPECT_NE(error.find("covered by the advert on screen"), std::string::npos) << error;

    const engine::Gui::Call* close = drawn(sdk::AdNetworks::kCloseButton);
    ASSERT_NE(close, nullptr);
    press(close->rect);  // the card's own button still works
    EXPECT_EQ(nets.onScreen(), nullptr);
    engine.frame();
    press(middle);
    EXPECT_EQ(clicks, 1) << "the game takes presses again once the card is gone";
    EXPECT_TRUE(engine::ui::tap(*next, &error)) << error;
}

TEST_F(AdvertDrawing, AWindowAsksTheConsentQuestionAndRemembersTheAnswer) {
    nets.setWindowed(true);
    auto* r = engine.world().createObject("Tracking")->addComponent<Receiver>();
    sdk::tracking::requestAuthorization();
    frames(60);
    EXPECT_EQ(r->answer, "") << "nobody answers for the player";
    const engine::Gui::Call* allow = drawn(sdk::AdNetworks::kAllowButton);
    ASSERT_NE(allow, nullptr);
    EXPECT_NE(drawn(sdk::AdNetworks::kDenyButton), nullptr);
    std::string error;
    auto* canvas = engine.world().createObject("Canvas");
    canvas->addComponent<engine::ui::Canvas>();
    auto* play = engine.world().createObject("Play", canvas);
    play->addComponent<engine::ui::RectTransform>();
    play->addComponent<engine::ui::Image>();
    play->addComponent<engine::ui::Button>();
    engine.frame();
    EXPECT_FALSE(engine::ui::tap(*play, &error)) << "the question is modal";
    EXPECT_NE(error.find("covered by the tracking-consent question"), std::string::npos) << error;
    press(allow->rect);
    engine.frame();
    EXPECT_EQ(r->answer, "3");
    EXPECT_TRUE(engine::ui::tap(*play, &error)) << error;
    EXPECT_EQ(drawn(sdk::AdNetworks::kAllowButton), nullptr);
    std::ifstream stored(dataDir.path() / "tracking-consent.txt");
    std::string line;
    std::getline(stored, line);
    EXPECT_EQ(line, "3");
}

TEST_F(AdvertDrawing, TheKeyboardAndAControllerAnswerTheQuestionAndCloseTheAdvert) {
    nets.setWindowed(true);
    configure(R"({"latency": 0, "advertSeconds": 5})");
    auto* r = engine.world().createObject("Tracking")->addComponent<Receiver>();
    sdk::tracking::requestAuthorization();
    frames(2);
    auto tap = [&](engine::Key k) {
        engine.input().queueKey(k, true);
        engine.frame();
        engine.input().queueKey(k, false);
        engine.frame();
    };
    // The ring is a box just larger than the focused button, drawn under it.
    auto ringAround = [&](const char* text) {
        const engine::Gui::Call* b = drawn(text);
        if (!b) return false;
        for (const engine::Gui::Call& c : ui.gui().recorded())
            if (c.kind == engine::Gui::Kind::Box && c.text.empty() && c.rect.contains(b->rect.center()) &&
                c.rect.width > b->rect.width)
                return true;
        return false;
    };
    EXPECT_FALSE(ringAround(sdk::AdNetworks::kDenyButton));
    EXPECT_FALSE(ringAround(sdk::AdNetworks::kAllowButton)) << "no focus until a key";
    tap(engine::Key::Return);
    EXPECT_EQ(r->answer, "") << "the first key only shows the focus";
    EXPECT_TRUE(ringAround(sdk::AdNetworks::kDenyButton));
    tap(engine::Key::Right);
    EXPECT_TRUE(ringAround(sdk::AdNetworks::kAllowButton));
    EXPECT_FALSE(ringAround(sdk::AdNetworks::kDenyButton));
    tap(engine::Key::Tab);  // round to the first again
    EXPECT_TRUE(ringAround(sdk::AdNetworks::kDenyButton));
    tap(engine::Key::Left);
    EXPECT_TRUE(ringAround(sdk::AdNetworks::kAllowButton));
    tap(engine::Key::Return);
    engine.frame();
    EXPECT_EQ(r->answer, "3") << "Enter pressed the focused Allow";
    EXPECT_EQ(drawn(sdk::AdNetworks::kAllowButton), nullptr);

    // An advert's close button: the controller's pad shows the focus, A presses it.
    auto ad = std::make_shared<InterstitialAd>("unit");
    ad->loadAd(AdRequest::Builder().build());
    engine.frame();
    ad->show();
    engine.frame();
    ASSERT_NE(nets.onScreen(), nullptr);
    EXPECT_FALSE(ringAround(sdk::AdNetworks::kCloseButton)) << "a new screen starts without a focus";
    for (engine::GamepadButton b : {engine::GamepadButton::DpadDown, engine::GamepadButton::A}) {
        engine.input().queueButton(b, true);
        engine.frame();
        engine.input().queueButton(b, false);
        if (b == engine::GamepadButton::DpadDown) {
            ASSERT_NE(nets.onScreen(), nullptr);
            EXPECT_TRUE(ringAround(sdk::AdNetworks::kCloseButton));
        }
    }
    engine.frame();
    EXPECT_EQ(nets.onScreen(), nullptr) << "A closed the advert";
    ASSERT_EQ(nets.shown().size(), 1u);
    EXPECT_EQ(nets.shown()[0].ended, "closed");
}

}  // namespace
