// The immediate-mode Gui: onGui hooks' calls are recorded with their rectangles each frame.
#include "tests/engine/ui/ui_fixture.h"

using engine::Gui;
using engine::ui::Rect;

namespace {

// Draws a fixed panel from onGui, which runs again every frame, so changing score between frames
// changes the label text in the next record. Of the five calls before the button's result is used,
// fontSize only sets style and leaves no record of its own, which gives four recorded calls: box,
// label, texture, button.
struct Hud : engine::Component {
    int score = 0;
    int pressed = 0;
    void onGui(Gui& gui) override {
        gui.box({20, 20, 300, 120}, "Status");
        gui.fontSize = 24.f;
        gui.label({30, 50, 200, 30}, "Score " + std::to_string(score));
        gui.drawTexture({250, 50, 40, 40}, "ui/coin.png");
        if (gui.button({30, 90, 100, 40}, "Again")) ++pressed;
    }
};

class GuiTest : public uitest::UiTest {};

TEST_F(GuiTest, RecordsEachCallWithItsRectangleAndStyleOncePerFrame) {
    auto* hud = engine.world().createObject("Hud")->addComponent<Hud>();
    engine.frame();
    hud->score = 120;
    engine.frame();
    const auto calls = ui.gui().recorded();
    ASSERT_EQ(calls.size(), 4u);  // the record starts afresh each frame
    EXPECT_EQ(calls[0].kind, Gui::Kind::Box);
    EXPECT_EQ(calls[0].rect, (Rect{20, 20, 300, 120}));
    // The box comes before fontSize(24) in onGui, so 16 here shows that the size set during the
    // previous frame does not carry over into this one.
    EXPECT_FLOAT_EQ(calls[0].fontSize, 16.f);
    const Gui::Call* score = ui.gui().find("Score 120");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->kind, Gui::Kind::Label);
    EXPECT_EQ(score->rect, (Rect{30, 50, 200, 30}));
    EXPECT_FLOAT_EQ(score->fontSize, 24.f);
    EXPECT_EQ(calls[2].kind, Gui::Kind::Texture);
    EXPECT_EQ(calls[2].text, "ui/coin.png");
    // The first frame drew "Score 0"; finding it now would mean old calls had survived.
    EXPECT_EQ(ui.gui().find("Score 0"), nullptr);
}

TEST_F(GuiTest, ButtonAnswersTrueOnlyForAPressAndReleaseInside) {
    auto* hud = engine.world().createObject("Hud")->addComponent<Hud>();
    // The button spans x 30..130 and y 90..130, so (50, 100) is inside it and (400, 400) is
    // outside.
    click({50, 100});
    EXPECT_EQ(hud->pressed, 1);
    drag({50, 100}, {400, 400});
    click({400, 400});
    engine.frame();
    EXPECT_EQ(hud->pressed, 1);
}

TEST_F(GuiTest, InactiveObjectsDrawNothing) {
    auto* o = engine.world().createObject("Hud");
    o->addComponent<Hud>();
    o->setActive(false);
    engine.frame();
    EXPECT_TRUE(ui.gui().recorded().empty());
}

}  // namespace
