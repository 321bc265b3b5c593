// RectTransform layout on a canvas scaled to the screen: anchors, pivot, position, size, nesting and
// local scale, at two screen sizes.
#include "tests/engine/ui/ui_fixture.h"

using engine::ui::Rect;
using uitest::RectSpec;

namespace {

// One object layout with the screen rectangle expected at each size. Layout input is in canvas
// units with y growing upwards from the anchor, while the expected rectangles are in pixels with y
// growing downwards from the top left.
struct LayoutCase {
    const char* what;
    RectSpec layout;
    bool underPanel;  // child of a stretched panel with 20-unit margins
    float scale;      // local scale of the object
    Rect at1280x720;
    Rect at640x720;   // canvas matched to width: 0.5 px per unit, 1280x1440 units
};

// Worked example for the bottom left case: its lower edge is 20 units up and it is 50 high, so its
// top is at 720 - 20 - 50 = 650. On the 640x720 screen the canvas is 1440 units high, giving (1440
// - 70) * 0.5 = 685. A stretched object's size is added to the span of its anchors, so -40 on 1280
// leaves 1240, 20 on each side.
const LayoutCase kCases[] = {
    {"centred default", {}, false, 1.f, {590, 310, 100, 100}, {295, 335, 50, 50}},
    {"bottom left, pivot at its corner", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}}, false, 1.f,
     {10, 650, 200, 50}, {5, 685, 100, 25}},
    {"top right, inset", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 40}}, false, 1.f, {1190, 10, 80, 40},
     {595, 5, 40, 20}},
    {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}}, false, 1.f, {20, 20, 1240, 680},
     {10, 10, 620, 700}},
    {"top left of a stretched panel", {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 30}}, true, 1.f, {20, 20, 100, 30},
     {10, 10, 50, 15}},
    {"centred, scaled twice about its pivot", {}, false, 2.f, {540, 260, 200, 200}, {270, 310, 100, 100}},
};

class LayoutTest : public uitest::UiTest {};

TEST_F(LayoutTest, RectanglesFollowAnchorsAndScaleWithTheScreen) {
    // Match 0 makes the scale follow width alone, which the 640x720 column relies on: 640 / 1280 =
    // 0.5 whatever the height.
    auto* root = canvas("Canvas", 0.f);
    auto* margins = panel(root, "Margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}});
    std::vector<engine::ui::RectTransform*> rts;
    for (const auto& c : kCases) {
        auto* o = panel(c.underPanel ? margins : root, c.what, c.layout);
        o->transform().setLocalScale({c.scale, c.scale, 1.f});
        rts.push_back(o->getComponent<engine::ui::RectTransform>());
    }
    // The objects are built once and no frame runs between resizing and reading, so screenRect has
    // to work from the current screen size rather than from a rectangle laid out earlier.
    for (int size = 0; size < 2; ++size) {
        engine::os::setScreenSize(size == 0 ? 1280 : 640, 720);
        for (std::size_t i = 0; i < std::size(kCases); ++i) {
            const Rect want = size == 0 ? kCases[i].at1280x720 : kCases[i].at640x720;
            const Rect got = rts[i]->screenRect();
            SCOPED_TRACE(std::string(kCases[i].what) + (size == 0 ? " at 1280x720" : " at 640x720"));
            EXPECT_FLOAT_EQ(got.x, want.x);
            EXPECT_FLOAT_EQ(got.y, want.y);
            EXPECT_FLOAT_EQ(got.width, want.width);
            EXPECT_FLOAT_EQ(got.height, want.height);
        }
    }
}

// The canvas object itself is reported first with the full screen as its rectangle, then its
// active child, so two entries are expected although three objects exist.
TEST_F(LayoutTest, WalkReportsTheSameRectanglesAndSkipsInactiveObjects) {
    auto* root = canvas();
    auto* shown = panel(root, "Shown", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}});
    auto* hidden = panel(root, "Hidden", {});
    hidden->setActive(false);
    struct Collect : engine::ui::UiVisitor {
        std::vector<std::pair<engine::SceneObject*, Rect>> seen;
        bool visit(const engine::ui::UiNode& n) override {
            seen.emplace_back(n.object, n.rect);
            return true;
        }
    } v;
    engine::os::setScreenSize(2560, 1440);  // twice the reference both ways: 2 px per unit
    engine::ui::walk(*root->getComponent<engine::ui::Canvas>(), engine::ui::screenSize(), v);
    ASSERT_EQ(v.seen.size(), 2u);
    EXPECT_EQ(v.seen[0].first, root);
    EXPECT_EQ(v.seen[0].second, (Rect{0, 0, 2560, 1440}));
    EXPECT_EQ(v.seen[1].first, shown);
    // Twice the 1280x720 layout: x 10 * 2 = 20, y (720 - 20 - 50) * 2 = 1300, size 400 by 100.
    EXPECT_EQ(v.seen[1].second, (Rect{20, 1300, 400, 100}));
    EXPECT_EQ(v.seen[1].second, shown->getComponent<engine::ui::RectTransform>()->screenRect());
}

// screenRect gives the upright bounds of a turned rectangle, while hitTest follows the turned
// shape itself, so a point can be inside the bounds and still miss.
TEST_F(LayoutTest, TurningAboutZTurnsTheRectangleAndWhatItTakesPressesOn) {
    auto* root = canvas();
    auto* wheel = panel(root, "Wheel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 40}});
    auto* spoke = panel(wheel, "Tip", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {20, 20}});  // at its right end
    wheel->addComponent<engine::ui::Button>();
    wheel->transform().setLocalEulerAngles({0, 0, 90});  // a quarter turn anticlockwise
    const Rect r = wheel->getComponent<engine::ui::RectTransform>()->screenRect();
    // Unturned, the bar covers x 540..740 and y 340..380. The quarter turn about its centre (640,
    // 360) swaps width and height, giving x 620..660 and y 260..460. The tolerance allows for
    // rounding in the rotation.
    EXPECT_NEAR(r.x, 620.f, 1e-3f);
    EXPECT_NEAR(r.y, 260.f, 1e-3f);
    EXPECT_NEAR(r.width, 40.f, 1e-3f);
    EXPECT_NEAR(r.height, 200.f, 1e-3f);
    const Rect tip = spoke->getComponent<engine::ui::RectTransform>()->screenRect();  // now at the top
    EXPECT_NEAR(tip.x, 630.f, 1e-3f);
    EXPECT_NEAR(tip.y, 260.f, 1e-3f);
    wheel->transform().setLocalEulerAngles({0, 0, 45});
    // At 45 degrees the bar runs up to the right. This point lies about 42 px along it, short of
    // the 100 px half length and of the tip. The next lies about 85 px across it, far beyond the
    // 20 px half height, though the bounds reach about 85 px each way from the centre.
    EXPECT_EQ(ui.hitTest({640 + 30, 360 - 30}).object, wheel);  // along the turned bar
    EXPECT_EQ(ui.hitTest({640 + 60, 360 + 60}).object, nullptr);  // inside its bounds, off the bar
}

TEST(CanvasScale, BlendsWidthAndHeightRatiosLogarithmically) {
    engine::ui::Canvas c;
    c.matchWidthOrHeight = 0.f;
    EXPECT_FLOAT_EQ(c.scaleFactor({2560, 720}), 2.f);
    c.matchWidthOrHeight = 1.f;
    EXPECT_FLOAT_EQ(c.scaleFactor({2560, 720}), 1.f);
    c.matchWidthOrHeight = 0.5f;
    EXPECT_FLOAT_EQ(c.scaleFactor({2560, 720}), std::sqrt(2.f));
}

}  // namespace
