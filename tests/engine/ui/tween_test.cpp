// Tweens: easing, real time running on while the time scale is 0, fades, replacement and cancelling
// when the object is destroyed.
#include "tests/engine/ui/ui_fixture.h"

using engine::ui::Ease;
using engine::ui::Tween;

namespace {

class TweenTest : public uitest::UiTest {};

// Two equal moves differ only in the last argument, which picks real time (true) or game time
// (false). Each frame advances 1/60 s, so 15 frames are half of the 0.5 s move and bring the first
// object to x = 3.
TEST_F(TweenTest, RealTimeTweenFinishesWhileTheGameIsStopped) {
    auto* a = engine.world().createObject("RealTime");
    auto* b = engine.world().createObject("GameTime");
    engine::setTimeScale(0.f);
    int completed = 0;
    const Tween t = Tween::moveLocal(*a, {6, 0, 0}, 0.5f, Ease::Linear, true);
    t.onComplete([&] { ++completed; });
    Tween::moveLocal(*b, {6, 0, 0}, 0.5f, Ease::Linear, false);
    for (int i = 0; i < 15; ++i) engine.frame();  // a quarter second of real time
    EXPECT_NEAR(a->transform().localPosition().x, 3.f, 1e-4f);
    EXPECT_TRUE(t.running());
    for (int i = 0; i < 15; ++i) engine.frame();
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, 6.f);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(b->transform().localPosition().x, 0.f);  // game time has not moved
    engine::setTimeScale(1.f);
    // With the scale back at 1, the game-time move needs its whole 0.5 s, 30 frames, because none
    // of it ran while stopped. The finished tween must not call its callback again during these
    // frames.
    for (int i = 0; i < 30; ++i) engine.frame();
    EXPECT_FLOAT_EQ(b->transform().localPosition().x, 6.f);
    EXPECT_EQ(completed, 1);
}

// On an object with a RectTransform, moveLocal drives anchoredPosition and leaves the transform's
// own position at zero. Halfway through, the cubic ease has covered 0.125 of the distance: 800
// gives 100 and -400 gives -50.
TEST_F(TweenTest, InCubicStartsSlowAndUiObjectsMoveTheirAnchoredPosition) {
    auto* root = canvas();
    auto* p = panel(root, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
    Tween::moveLocal(*p, {800, -400, 0}, 1.f, Ease::InCubic);
    for (int i = 0; i < 30; ++i) engine.frame();
    const auto pos = p->getComponent<engine::ui::RectTransform>()->anchoredPosition;
    EXPECT_NEAR(pos.x, 100.f, 0.1f);  // (1/2)^3 of the way
    EXPECT_NEAR(pos.y, -50.f, 0.1f);
    EXPECT_EQ(p->transform().localPosition(), glm::vec3(0.f));
}

TEST_F(TweenTest, FadeDrivesTheGroupAlphaAndANewFadeReplacesTheOld) {
    auto* root = canvas();
    auto* p = panel(root, "Panel", {});
    auto* g = p->addComponent<engine::ui::CanvasGroup>();
    const Tween out = Tween::fade(*p, 0.f, 1.f);
    for (int i = 0; i < 30; ++i) engine.frame();
    EXPECT_NEAR(g->alpha, 0.5f, 1e-4f);
    const Tween back = Tween::fade(*p, 1.f, 0.25f);
    // Checked before another frame runs: starting the second fade stops the first at once. Were
    // both left running, they would pull the same alpha towards 0 and 1.
    EXPECT_FALSE(out.running());
    for (int i = 0; i < 15; ++i) engine.frame();
    EXPECT_FLOAT_EQ(g->alpha, 1.f);
    EXPECT_FALSE(back.running());
    EXPECT_FLOAT_EQ(p->getComponent<engine::ui::Image>()->color.a, 1.f);  // the group fades, not the image
}

// The 0.1 s move needs about six frames, so the ten run after destruction would be enough to
// finish it. No callback and an empty tween list therefore show that it was cancelled, not merely
// unfinished. The handle can still be asked whether it is running once its object is gone.
TEST_F(TweenTest, DestroyingTheObjectCancelsItsTween) {
    auto* a = engine.world().createObject("Doomed");
    bool completed = false;
    const Tween t = Tween::moveLocal(*a, {1, 1, 1}, 0.1f);
    t.onComplete([&] { completed = true; });
    engine.frame();
    engine.world().destroy(a);
    engine.frame();  // destroyed at the end of this frame
    for (int i = 0; i < 10; ++i) engine.frame();
    EXPECT_FALSE(t.running());
    EXPECT_FALSE(completed);
    EXPECT_EQ(ui.tweens().count(), 0u);
}

}  // namespace
