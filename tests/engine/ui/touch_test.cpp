// Further fingers: each holds the button it pressed while the pointer holds another, a finger's
// release over its button clicks it, a button held by two lets go only when both have, and losing
// focus lets every finger go without a click.
#include "tests/engine/ui/ui_fixture.h"

namespace {

class TouchTest : public uitest::UiTest {
protected:
    // Screen 1280x720: "Go" at x 100..300, "Left" at x 900..1000, "Right" at x 1100..1200, all at
    // y 500..700 (anchored bottom left).
    void SetUp() override {
        auto* root = canvas();
        go = button(root, "Go", {{0, 0}, {0, 0}, {0, 0}, {100, 20}, {200, 200}});
        left = button(root, "Left", {{0, 0}, {0, 0}, {0, 0}, {900, 20}, {100, 200}});
        right = button(root, "Right", {{0, 0}, {0, 0}, {0, 0}, {1100, 20}, {100, 200}});
        engine.frame();
    }
    void finger(int slot, glm::vec2 at, std::optional<bool> down) {
        engine.input().queueTouch(slot, at, down);
        engine.frame();
    }
    engine::ui::Button *go = nullptr, *left = nullptr, *right = nullptr;
};

TEST_F(TouchTest, FingersHoldButtonsWhileThePointerHoldsAnother) {
    engine.input().queuePointer({200, 600}, true);  // the first finger (the pointer) on Go
    engine.frame();
    finger(0, {950, 600}, true);   // a second finger on Left
    finger(1, {1150, 600}, true);  // a third on Right
    EXPECT_TRUE(go->pressed());
    EXPECT_TRUE(left->pressed());
    EXPECT_TRUE(right->pressed());
    finger(0, {950, 610}, false);  // lifted over Left: a click
    EXPECT_FALSE(left->pressed());
    EXPECT_TRUE(go->pressed());
    EXPECT_TRUE(right->pressed());
    EXPECT_EQ(clicks, std::vector<std::string>{"Left"});
    finger(1, {640, 300}, false);  // slid off Right before lifting: no click
    EXPECT_FALSE(right->pressed());
    EXPECT_EQ(clicks, std::vector<std::string>{"Left"});
    EXPECT_TRUE(go->pressed());
}

TEST_F(TouchTest, AButtonHeldByTwoLetsGoWhenBothHave) {
    engine.input().queuePointer({200, 600}, true);
    engine.frame();
    finger(2, {150, 650}, true);  // a second finger on the same button
    engine.input().queuePointer({200, 600}, false);
    engine.frame();
    EXPECT_TRUE(go->pressed()) << "the finger still holds it";
    finger(2, {150, 650}, false);
    EXPECT_FALSE(go->pressed());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Go", "Go"}));
}

TEST_F(TouchTest, HoldReportsTheDragOfWhicheverFingerHoldsTheButton) {
    engine.input().queuePointer({200, 600}, true);  // pointer on Go, not moving
    engine.frame();
    finger(3, {1120, 600}, true);
    finger(3, {1180, 590}, std::nullopt);  // dragged right while held
    const auto hold = ui.holdOf(*right);
    ASSERT_TRUE(hold.has_value());
    EXPECT_EQ(hold->pressPosition, glm::vec2(1120, 600));
    EXPECT_EQ(hold->position, glm::vec2(1180, 590));
    const auto goHold = ui.holdOf(*go);
    ASSERT_TRUE(goHold.has_value());
    EXPECT_EQ(goHold->position - goHold->pressPosition, glm::vec2(0.f));
    EXPECT_FALSE(ui.holdOf(*left).has_value());
}

TEST_F(TouchTest, ReleaseAllLetsEveryFingerGoWithoutAClick) {
    finger(0, {950, 600}, true);
    finger(1, {1150, 600}, true);
    // As the window does on losing focus: off the screen first, then let go of everything.
    engine.input().queueTouch(0, {-1, -1}, std::nullopt);
    engine.input().queueTouch(1, {-1, -1}, std::nullopt);
    engine.input().queueReleaseAll();
    engine.frame();
    EXPECT_FALSE(left->pressed());
    EXPECT_FALSE(right->pressed());
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(engine.input().touch(0).held);
    EXPECT_TRUE(engine.input().touch(0).released);
}

TEST_F(TouchTest, SlotsOutsideTheRangeAreIgnored) {
    engine.input().queueTouch(-1, {950, 600}, true);
    engine.input().queueTouch(engine::Input::kTouchSlots, {950, 600}, true);
    EXPECT_TRUE(engine.input().queuedEvents().empty());
}

}  // namespace
