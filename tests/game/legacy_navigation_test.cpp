// The older navigation aids through the real engine: the compass letters as a table of headings,
// the scrolling compass strip, arrows aimed at their target and a rotation held fixed.
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "engine/os/platform.h"
#include "game/legacy/navigation.h"
#include "tests/game/legacy_fixture.h"
#include "tests/support/scoped_env.h"

namespace fs = std::filesystem;
using engine::Gui;
using legacytest::LegacyTest;

namespace {

// Checks what a component drew by reading the UI system's list of recorded calls, so a test has to
// run a frame before it asks for a label.
class Navigation : public LegacyTest {
protected:
    /// Where this frame's record drew `text` as a label, or nullopt.
    std::optional<float> labelX(std::string_view text) {
        // The first label with exactly this text wins. The kind is compared as well, so a box
        // carrying the same text is not mistaken for a letter.
        for (const Gui::Call& c : ui.gui().recorded())
            if (c.kind == Gui::Kind::Label && c.text == text) return c.rect.x;
        return std::nullopt;
    }
};

TEST_F(Navigation, CompassLettersFollowTheHeading) {
    engine::os::setScreenSize(1280, 720);
    const int half = 640;
    // Stands in for "no label" so that a missing letter and a misplaced one go through the same
    // integer comparison. It lies far outside every x in the table.
    constexpr int off = -10000;  // the letter is not drawn
    struct Case {
        float yaw;
        int facingDir, degreeOffset;
        int n, e, s, w;  // x of each letter
    };
    // A letter sits two pixels from the middle for each degree between its own heading and
    // degreeOffset. At yaw 300 the offset is -60, so N (0) lands at 640 + 2 × 60 = 760 and W (-90)
    // at 640 - 2 × 30 = 580. W at yaw 355 would be 170 pixels to the left and is expected to be
    // absent, while 140 pixels at yaw 200.7 is still drawn. The 200.7 row also shows that the
    // heading is cut to 200, not rounded to 201.
    const Case cases[] = {
        {0, 0, 0, half, off, off, off},
        {45, 45, 45, half - 90, half + 90, off, off},
        {90, 90, 90, off, half, off, off},
        {180, 180, 180, off, off, half, off},
        {200.7f, 200, -160, off, off, half - 40, half + 140},
        {270, 270, -90, off, off, off, half},
        {300, 300, -60, half + 120, off, off, half - 60},
        {355, 355, -5, half + 10, off, off, off},
        {-45, 315, -45, half + 90, off, off, half - 90},
    };
    auto* c = object("Truck")->addComponent<game::compass01>();
    // One component goes through all headings, so every row also checks that nothing is left over
    // from the heading before.
    for (const Case& k : cases) {
        c->transform().setLocalEulerAngles({0, k.yaw, 0});
        engine.frame();
        EXPECT_EQ(c->facingDir, k.facingDir) << k.yaw;
        EXPECT_EQ(c->degreeOffset, k.degreeOffset) << k.yaw;
        auto at = [&](const char* letter) {
            // Turns the optional into a plain number: a drawn letter gives its x cut to a whole
            // pixel, an absent one gives the marker value.
            const auto x = labelX(letter);
            return x ? static_cast<int>(*x) : off;
        };
        EXPECT_EQ(at("N"), k.n) << "N at yaw " << k.yaw;
        EXPECT_EQ(at("E"), k.e) << "E at yaw " << k.yaw;
        EXPECT_EQ(at("S"), k.s) << "S at yaw " << k.yaw;
        EXPECT_EQ(at("W"), k.w) << "W at yaw " << k.yaw;
        const Gui::Call* box = ui.gui().find("Heading");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->kind, Gui::Kind::Box);
        EXPECT_EQ(box->rect, (engine::ui::Rect{half - 180.f, 720 - 65.f, 360.f, 35.f}));
        // N is missing at several headings, so its box is checked only when drawn. Its x is
        // compared with itself because the table has already settled it; what counts here is the
        // row at 720 - 50 = 670 and the 180 × 25 size.
        if (const Gui::Call* n = ui.gui().find("N")) {
            EXPECT_EQ(n->rect, (engine::ui::Rect{n->rect.x, 670.f, 180.f, 25.f}));
        }
    }
}

TEST_F(Navigation, ARotationThatIsNotANumberReadsNorthAndHugeAnglesStayInRange) {
    engine::os::setScreenSize(1280, 720);
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        glm::quat rotation;
        bool north;  // no heading to read: the strip and the letters show north
    };
    // Only a yaw that is still finite may give a heading other than north. The last row has a
    // usable yaw of 30 and still expects north, since one endless angle is enough to lose the
    // heading.
    const Case cases[] = {
        {"NaN in the rotation", glm::quat(nan, 0, nan, 0), true},
        {"an endless yaw", engine::eulerDegrees({0, inf, 0}), true},
        {"an endless yaw the other way", engine::eulerDegrees({0, -inf, 0}), true},
        {"a yaw near the float limit", engine::eulerDegrees({0, 3.4e38f, 0}), false},
        {"an endless pitch", engine::eulerDegrees({inf, 30, 0}), true},
    };
    auto* truck = object("Truck");
    auto* letters = truck->addComponent<game::compass01>();
    for (const Case& c : cases) {
        truck->transform().setLocalRotation(c.rotation);
        const float yaw = game::yawDegrees(truck->transform());
        // A comparison with NaN is false, so these two range checks also fail if the result is not
        // a number. The range is half open: a full turn has to read as 0, not 360.
        EXPECT_GE(yaw, 0.f) << c.what;
        EXPECT_LT(yaw, 360.f) << c.what;
        engine.frame();
        EXPECT_GE(letters->facingDir, 0) << c.what;
        EXPECT_LT(letters->facingDir, 360) << c.what;
        // Folds the heading into -179 to 180: 180 stays as it is, while 181 becomes -179.
        EXPECT_EQ(letters->degreeOffset, letters->facingDir > 180 ? letters->facingDir - 360 : letters->facingDir)
            << c.what;
        if (c.north) {
            EXPECT_EQ(letters->facingDir, 0) << c.what;
            EXPECT_EQ(labelX("N"), std::optional<float>(640.f)) << c.what;
        }
    }
}

// The strip's size and scroll, worked out by hand for three screens: 360 / field of view × aspect ×
// width wide (the picture, 8400 × 8, keeps its shape), its two copies a quarter of that further left
// per right angle of the camera's yaw. The portrait screen tells width from height; the numbers are
// written out rather than computed with the component's own formula.
TEST_F(Navigation, CompassStripScrollsAQuarterOfItsWidthPerRightAngle) {
    // The strip finds its picture where the program would, whatever the environment and the
    // working folder say.
    const testsupport::ScopedEnv noContentVariable("TOVREN_CONTENT", std::nullopt);
    // The working folder belongs to the whole process, so it is remembered here and must be put
    // back for the tests that run afterwards.
    const fs::path workingFolder = fs::current_path();
    fs::current_path(dir.path());
    // Restores the folder from a destructor, because a failed ASSERT returns from the test early.
    // As a local it also runs before the fixture removes the temporary folder that is current
    // until then.
    struct Back {
        fs::path to;
        ~Back() { fs::current_path(to); }
    } back{workingFolder};
    auto* cam = object("Camera");
    cam->setTag("MainCamera");
    auto* camera = cam->addComponent<engine::render::Camera>();

    struct Case {
        float fieldOfView;
        int width, height;
        float texWidth, texHeight;
        float x0, x90, x180, x270;  // the second copy's left edge at each yaw; the first is texWidth left of it
    };
    // First row: 360 / 60 × 1280 / 720 × 1280 = 13653.333 wide and 13653.333 × 8 / 8400 = 13.003
    // high. A quarter is 3413.333, so the second copy starts at the middle, 640, and moves to 640
    // - 3413.333 = -2773.333 at yaw 90. Yaw 270 counts as -90 and moves it the other way, to
    // 4053.333.
    const Case cases[] = {
        {60.f, 1280, 720, 13653.333f, 13.003175f, 640.f, -2773.333f, -6186.667f, 4053.333f},
        {45.f, 800, 600, 8533.333f, 8.126984f, 400.f, -1733.333f, -3866.667f, 2533.333f},
        {90.f, 720, 1280, 1620.f, 1.542857f, 360.f, -45.f, -450.f, 765.f},
    };
    // Counts the strips made so far. It gives each one its own name and tells how many copies a
    // frame should record.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", field of view " +
                     std::to_string(c.fieldOfView));
        engine::os::setScreenSize(c.width, c.height);
        camera->fieldOfView = c.fieldOfView;
        cam->transform().setLocalEulerAngles({0, 0, 0});
        const std::string name = "Compass" + std::to_string(n++);
        auto* strip = object(name.c_str())->addComponent<game::compass_144>();
        strip->compTex = "legacy/compass_strip.png";
        engine.frame();
        EXPECT_NEAR(strip->texWidth, c.texWidth, 0.01f);
        EXPECT_NEAR(strip->texHeight, c.texHeight, 1e-4f);

        struct Turn {
            float yaw, camAngle, x;
        };
        // The angle is signed like the compass offset: 180 stays positive and 270 becomes -90,
        // which is why the strip jumps to the right between the last two turns.
        for (const Turn& k : {Turn{0, 0, c.x0}, Turn{90, 90, c.x90}, Turn{180, 180, c.x180}, Turn{270, -90, c.x270}}) {
            cam->transform().setLocalEulerAngles({0, k.yaw, 0});
            engine.frame();
            EXPECT_FLOAT_EQ(strip->camAngle, k.camAngle);
            std::vector<engine::ui::Rect> drawn;
            for (const Gui::Call& call : ui.gui().recorded())
                if (call.kind == Gui::Kind::Texture && call.text == strip->compTex) drawn.push_back(call.rect);
            // Strips from earlier cases stay in the world and keep drawing, so the third case
            // expects six textures. The check must stop the test on failure, as the indexing below
            // needs at least two entries.
            ASSERT_EQ(drawn.size(), 2u * static_cast<std::size_t>(n)) << "two copies for each strip";
            // The last two entries are taken as the newest strip's copies, which relies on strips
            // drawing in the order they were made.
            const engine::ui::Rect& first = drawn[drawn.size() - 2];
            const engine::ui::Rect& second = drawn.back();
            EXPECT_NEAR(second.x, k.x, 0.01f) << k.yaw;
            // The tolerance is twice that of the second copy, since an error in the position and
            // one in the width can add up here.
            EXPECT_NEAR(first.x, k.x - c.texWidth, 0.02f) << k.yaw;
            EXPECT_EQ(first.y, 0.f);
            EXPECT_NEAR(second.width, c.texWidth, 0.01f);
            EXPECT_NEAR(second.height, c.texHeight, 1e-4f);
        }
    }
}

TEST_F(Navigation, ArrowsPointTheirLengthAtTheTarget) {
    auto* goal = object("Goal");
    goal->transform().setLocalPosition({10, 0, 20});
    auto* arrow = object("Arrow");
    arrow->transform().setLocalPosition({0, 2, 0});
    arrow->addComponent<game::waypointArrow>()->target = goal;
    engine.frame();
    // Goal minus arrow: (10, 0, 20) - (0, 2, 0) = (10, -2, 20). The height difference makes the
    // arrow tilt downwards as well as turn.
    const glm::vec3 toGoal = glm::normalize(glm::vec3(10, -2, 20));
    EXPECT_NEAR(glm::dot(arrow->transform().up(), toGoal), 1.f, 1e-4f) << "the arrow lies along its local y";

    // The goal is now level with the arrow and straight along negative x, so the expected
    // direction can be written down directly.
    goal->transform().setLocalPosition({-30, 2, 0});
    engine.frame();
    EXPECT_NEAR(glm::dot(arrow->transform().up(), glm::vec3(-1, 0, 0)), 1.f, 1e-4f) << "it follows the target";
}

TEST_F(Navigation, AnArrowWithoutATargetSaysSoAndStaysPut) {
    auto* arrow = object("Arrow");
    arrow->addComponent<game::waypointArrow>();
    frames(3);
    EXPECT_TRUE(engine::log().contains("waypointArrow on '/Arrow': no target"));
    // The comparison is exact: without a target the rotation must not be written at all, so the
    // identity (w comes first in this constructor) survives unchanged.
    EXPECT_EQ(arrow->transform().rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(Navigation, NoRotateHoldsTheWorldRotationWhileTheParentTurns) {
    auto* truck = object("Truck");
    auto* label = engine.world().createObject("Label", truck);
    label->transform().setLocalPosition({0, 3, 0});
    label->addComponent<game::noRotate>();
    for (float yaw : {30.f, 135.f, 290.f}) {
        // The parent pitches by 10 degrees as well as turning, so cancelling the yaw alone would
        // not pass.
        truck->transform().setLocalEulerAngles({10, yaw, 0});
        engine.frame();
        const glm::quat q = label->transform().rotation();
        // A quaternion and its negative are the same rotation, so w may be 1 or -1 for the
        // identity.
        EXPECT_NEAR(std::abs(q.w), 1.f, 1e-5f) << yaw;
        // Only the rotation is held; the label still has to travel with the point three units up
        // the tilted parent.
        EXPECT_NEAR(glm::length(label->transform().position() - truck->transform().transformPoint({0, 3, 0})), 0.f, 1e-4f);
    }
}

}  // namespace
