// Toasts: a new one replaces the one showing, rises on real time and hides 1.05 s of real time
// after it was shown, also while the game is paused; coin toasts; the first component registers.
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/services/bubble_info_ugui.h"
#include "tests/game/services_fixture.h"

using game::BubbleInfoUGUI;
using servicestest::ServicesTest;

namespace {

// Shows text and coin toasts and measures on real time when they rise and hide. Texts go through
// the static s_ShowText, which reaches only the registered component; coin toasts are called on
// the component itself. Registration hangs on the static bInit flag, so SetUp clears it before a
// test builds its toast. Each time is taken with now() right after the show call, before another
// frame runs, and compared with the frame in which hiddenAt first sees the object inactive.
class Toasts : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The flag outlives the toast that set it. Left set by an earlier test, it would keep this
        // test's first toast from registering, and s_ShowText would reach nobody.
        BubbleInfoUGUI::bInit() = false;
    }

    /// A toast object with its text line and three coin entries, as a scene would hold them.
    BubbleInfoUGUI* makeToast(const std::string& name = "Toast") {
        auto& w = engine.world();
        engine::SceneObject* root = w.createObject(name);
        engine::SceneObject* line = w.createObject("Line", root);
        line->addComponent<engine::ui::RectTransform>();
        auto* text = line->addComponent<engine::ui::Text>();
        // Three different channels and zero opacity let a test see that showing a toast changes
        // only the opacity.
        text->color = {0.2f, 0.4f, 0.6f, 0.f};
        line->setActive(false);
        auto c = engine::makeComponent<BubbleInfoUGUI>();
        // The line and the coin entries are filled in before the component is added at the end,
        // because adding it runs its creation hook.
        c->m_Text = text;
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject* coin = w.createObject("Coin" + std::to_string(i), root);
            coin->addComponent<engine::ui::RectTransform>();
            coin->addComponent<engine::ui::CanvasGroup>()->alpha = 0.f;
            w.createObject("Label", coin)->addComponent<engine::ui::Text>();
            coin->setActive(false);
            c->m_TextAndIcons.emplace_back(coin);
        }
        return static_cast<BubbleInfoUGUI*>(root->addComponent(std::move(c)));
    }
    static glm::vec2 position(const engine::SceneObject& o) {
        return o.getComponent<engine::ui::RectTransform>()->anchoredPosition;
    }
    /// Runs frames until `o` is hidden; answers the real time of that frame (or -1 after 10 s).
    double hiddenAt(const engine::SceneObject& o) {
        for (int i = 0; i < 600; ++i) {
            engine.frame();
            if (!o.activeSelf()) return now();
        }
        // -1 lies below every lower bound the callers check, so a toast that never hides fails
        // there.
        return -1;
    }
};

TEST_F(Toasts, ASecondToastReplacesTheFirstAndHidesAfterItsOwnTime) {
    BubbleInfoUGUI* toast = makeToast();
    engine::SceneObject& line = toast->m_Text->object();
    frames(5);
    BubbleInfoUGUI::s_ShowText("Your money is not enough!");
    EXPECT_TRUE(line.activeSelf());
    EXPECT_EQ(toast->m_Text->text, "Your money is not enough!");
    // Half a second in, the first toast has risen part of the way and still has 0.55 s to go
    // before its own hide.
    frames(30);
    EXPECT_GT(position(line).y, 0.f);
    const double second = now();
    BubbleInfoUGUI::s_ShowText("VIDEO IS NOT READY!");
    EXPECT_EQ(toast->m_Text->text, "VIDEO IS NOT READY!");
    EXPECT_EQ(position(line), glm::vec2(0.f, 0.f)) << "back at the start";
    EXPECT_EQ(toast->m_Text->color, (engine::Color{0.2f, 0.4f, 0.6f, 1.f})) << "full opacity, colour kept";
    const double hidden = hiddenAt(line);
    EXPECT_EQ(engine.events().count("toast"), 2u) << "automation's events list every toast";
    // If the first toast's hide were still pending, the line would vanish about 0.55 s after the
    // second was shown and break this bound. The upper bound allows one more frame, since hiding
    // can only happen on a frame; 1e-9 absorbs rounding.
    EXPECT_GE(hidden, second + 1.05 - 1e-9);
    EXPECT_LE(hidden, second + 1.05 + 1.0 / 60 + 1e-9);
}

TEST_F(Toasts, AtTimeScaleZeroTheToastStillRisesAndHidesOnTime) {
    BubbleInfoUGUI* toast = makeToast();
    engine::SceneObject& line = toast->m_Text->object();
    // Game time stands still from here on, so a rise or hide driven by it would never progress.
    engine.clock().timeScale = 0.f;
    frames(1);
    const double shown = now();
    BubbleInfoUGUI::s_ShowText("paused");
    frames(30);
    const float halfway = position(line).y;
    // The rise takes one second, so 30 frames are half of it: 0.5 cubed is 0.125, and 80 times
    // that is 10. At that point the line moves about one unit a frame, so the tolerance of 1 is
    // about one frame.
    EXPECT_NEAR(halfway, 80.f * 0.125f, 1.f) << "eased in cubic: an eighth of the way at half time";
    // 61 frames in all, one past the full second of the rise but still before the hide at 1.05 s,
    // which is 63 frames.
    frames(31);
    EXPECT_FLOAT_EQ(position(line).y, BubbleInfoUGUI::kRise);
    const double hidden = hiddenAt(line);
    EXPECT_GE(hidden, shown + 1.05 - 1e-9);
    EXPECT_LE(hidden, shown + 1.05 + 1.0 / 60 + 1e-9);
}

TEST_F(Toasts, ACoinToastShowsOnlyTheFirstPositiveEntry) {
    BubbleInfoUGUI* toast = makeToast();
    // Entry 0 is skipped as not positive, entry 1 shows "+5", and entry 2 stays hidden although
    // its 3 is positive too.
    toast->ShowTextAndIcon({0, 5, 3});
    const auto& icons = toast->m_TextAndIcons;
    EXPECT_FALSE(icons[0]->activeSelf());
    ASSERT_TRUE(icons[1]->activeSelf());
    EXPECT_FALSE(icons[2]->activeSelf());
    EXPECT_EQ(icons[1]->getComponent<engine::ui::CanvasGroup>()->alpha, 1.f);
    EXPECT_EQ(icons[1]->findChild("Label")->getComponent<engine::ui::Text>()->text, "+5");
    const double shown = now();
    const double hidden = hiddenAt(*icons[1]);
    // A coin toast stays a second longer than a text toast: 2.05 s instead of 1.05 s.
    EXPECT_GE(hidden, shown + 2.05 - 1e-9);
    EXPECT_LE(hidden, shown + 2.05 + 1.0 / 60 + 1e-9);
    // A list may be shorter than the three icons or empty; with no positive entry nothing is
    // shown.
    toast->ShowTextAndIcon({0, 0});
    toast->ShowTextAndIcon({});
    for (const auto& icon : icons) EXPECT_FALSE(icon->activeSelf());
}

TEST_F(Toasts, ATextToastCancelsAPendingCoinHide) {
    BubbleInfoUGUI* toast = makeToast();
    toast->ShowTextAndIcon({4});
    BubbleInfoUGUI::s_ShowText("hi");
    // 180 frames are 3 s, past both the text's 1.05 s and the coin's 2.05 s, so a coin hide that
    // was still pending would have run by now.
    frames(180);
    EXPECT_TRUE(toast->m_TextAndIcons[0]->activeSelf()) << "its hide was stopped with the other routines";
    EXPECT_FALSE(toast->m_Text->object().activeSelf());
}

TEST_F(Toasts, OnlyTheFirstComponentRegistersAndNoneAfterItIsGone) {
    BubbleInfoUGUI::s_ShowText("dropped");  // no toast yet: nobody shows it
    BubbleInfoUGUI* first = makeToast("First");
    EXPECT_EQ(first->m_Text->text, "") << "a text sent before any toast is not kept for later";
    BubbleInfoUGUI* later = makeToast("Later");
    EXPECT_EQ(BubbleInfoUGUI::Instance().get(), first);
    EXPECT_TRUE(first->object().keepAcrossLoads());
    EXPECT_FALSE(later->object().keepAcrossLoads());
    BubbleInfoUGUI::s_ShowText("hello");
    EXPECT_EQ(first->m_Text->text, "hello");
    EXPECT_EQ(later->m_Text->text, "");
    engine.world().destroy(&first->object());
    frames(1);
    // The reference empties with its component while bInit stays set, so the two have to be looked
    // at separately.
    EXPECT_EQ(BubbleInfoUGUI::Instance().get(), nullptr);
    BubbleInfoUGUI* again = makeToast("AfterwardsAgain");
    EXPECT_EQ(BubbleInfoUGUI::Instance().get(), nullptr) << "bInit stays set";
    BubbleInfoUGUI::s_ShowText("nobody");
    EXPECT_EQ(again->m_Text->text, "") << "an unregistered toast shows nothing";
}

}  // namespace
