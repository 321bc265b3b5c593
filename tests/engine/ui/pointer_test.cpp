// Pointer events: the topmost interactable button under a press and release gets the click,
// overlapping panels block what lies below them, colliders get onMouseUp, and tap takes the same path.
#include "tests/engine/ui/ui_fixture.h"

using uitest::RectSpec;

namespace {

class PointerTest : public uitest::UiTest {
protected:
    // Screen 1280x720, canvas scale 1. "Under" covers x 100..500; "Dialog" (a plain panel) covers
    // x 300..700 and holds "Ok" at x 400..500; "Locked" is not interactable; "Ghost" sits in a group
    // that lets presses through, over "Behind". A second canvas sorted on top holds "Overlay".
    void SetUp() override {
        auto* root = canvas();
        under = button(root, "Under", {{0, 1}, {0, 1}, {0, 1}, {100, -100}, {400, 100}});
        auto* dialog = panel(root, "Dialog", {{0, 1}, {0, 1}, {0, 1}, {300, -50}, {400, 200}});
        ok = button(dialog, "Ok", {{0, 1}, {0, 1}, {0, 1}, {100, -50}, {100, 100}});
        locked = button(root, "Locked", {{0, 1}, {0, 1}, {0, 1}, {800, -100}, {100, 100}});
        locked->interactable = false;
        button(root, "Behind", {{0, 1}, {0, 1}, {0, 1}, {1000, -100}, {100, 100}});
        auto* group = panel(root, "Ghost", {{0, 1}, {0, 1}, {0, 1}, {1000, -100}, {100, 100}});
        group->addComponent<engine::ui::CanvasGroup>()->blocksRaycasts = false;
        auto* top = canvas("Top");
        top->getComponent<engine::ui::Canvas>()->sortOrder = 1;
        button(top, "Overlay", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}});
        engine.frame();
    }
    engine::ui::Button *under = nullptr, *ok = nullptr, *locked = nullptr;
};

struct HitCase {
    glm::vec2 at;
    const char* clicked;  // "" for no click
};

TEST_F(PointerTest, TopmostInteractableButtonUnderPressAndReleaseIsClicked) {
    const HitCase cases[] = {
        {{150, 150}, "Under"},    // uncovered part of the lower button
        {{350, 150}, ""},         // the dialog panel covers the button here
        {{450, 150}, "Ok"},       // button on the dialog, over the covered button
        {{850, 150}, ""},         // not interactable
        {{1050, 150}, "Behind"},  // the group over it lets presses through
        {{50, 670}, "Overlay"},   // the canvas sorted on top
        {{640, 500}, ""},         // nothing there
    };
    for (const auto& c : cases) {
        clicks.clear();
        click(c.at);
        SCOPED_TRACE(testing::Message() << "at " << c.at.x << "," << c.at.y);
        if (*c.clicked)
            EXPECT_EQ(clicks, std::vector<std::string>{c.clicked});
        else
            EXPECT_TRUE(clicks.empty());
    }
}

TEST_F(PointerTest, PressAndReleaseMustLandOnTheSameButton) {
    drag({150, 150}, {450, 150});  // pressed on Under, released on Ok
    EXPECT_TRUE(clicks.empty());
    engine.input().queuePointer({450, 150}, true);
    engine.frame();
    EXPECT_TRUE(ok->pressed());
    EXPECT_EQ(ok->tint(), ok->pressedColor);
    engine.input().queuePointer({455, 160}, false);  // moved a little, still on it
    engine.frame();
    EXPECT_FALSE(ok->pressed());
    EXPECT_EQ(clicks, std::vector<std::string>{"Ok"});
}

TEST_F(PointerTest, HiddenAndDisabledButtonsTakeNoClicks) {
    ok->object().parent()->setActive(false);  // the dialog closes: the button below is reachable
    click({350, 150});
    EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
    clicks.clear();
    under->object().addComponent<engine::ui::CanvasGroup>()->interactable = false;
    click({350, 150});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(under->tint(), under->disabledColor);
}

TEST_F(PointerTest, TapClicksAtTheNextFrameOrSaysWhyNot) {
    std::string error;
    ASSERT_TRUE(engine::ui::tap(ok->object(), &error)) << error;
    EXPECT_TRUE(clicks.empty());
    engine.frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"Ok"});

    struct Case {
        engine::SceneObject* object;
        const char* says;
    };
    auto* hidden = engine.world().findPath("/Canvas/Behind");
    hidden->setActive(false);
    const Case refused[] = {
        {&under->object(), "is covered by '/Canvas/Dialog'"},
        {&locked->object(), "is not interactable"},
        {hidden, "is hidden"},
        {engine.world().findPath("/Canvas/Dialog"), "has no Button"},
    };
    for (const auto& c : refused) {
        error.clear();
        EXPECT_FALSE(engine::ui::tap(*c.object, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.object->path()), std::string::npos) << error;
    }
    clicks.clear();
    engine.frame();
    EXPECT_TRUE(clicks.empty());
}

struct MouseUpCounter : engine::Component {
    int count = 0;
    void onMouseUp() override { ++count; }
};

TEST_F(PointerTest, ColliderUnderPressAndReleaseGetsMouseUpUnlessTheUiIsInFront) {
    auto* crate = engine.world().createObject("Crate");
    auto* counter = crate->addComponent<MouseUpCounter>();
    // Stands in for the camera ray: the crate fills the lower half of the screen.
    ui.setColliderPicker([crate](glm::vec2 p) { return p.y > 360 ? crate : nullptr; });
    click({640, 500});
    EXPECT_EQ(counter->count, 1);
    drag({640, 500}, {640, 300});  // released off the collider
    EXPECT_EQ(counter->count, 1);
    click({50, 670});  // the overlay button covers the crate here
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(clicks, std::vector<std::string>{"Overlay"});
    crate->setActive(false);
    click({640, 500});
    EXPECT_EQ(counter->count, 1);
}

}  // namespace
