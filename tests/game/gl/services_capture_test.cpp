// Screenshot capture through the real engine and an offscreen renderer: key C writes the finished
// frame as a PNG in the data folder's screenshots folder, with the 0.2 s rule, one capture at a time,
// and a file of the same name replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/core/core.h"
#include "engine/os/data_folders.h"
#include "engine/render/render.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/services/bubble_info_ugui.h"
#include "game/services/cap_screen.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
namespace render = engine::render;
using game::CapScreen;

namespace {

/// The name has the shape "screencapture_yyyy-MM-dd HH-mm-ss-ffff.png", '#' standing for a digit.
bool isCaptureName(const std::string& name) {
    const std::string shape = "screencapture_####-##-## ##-##-##-####.png";
    if (name.size() != shape.size()) return false;
    // The length check above keeps name[i] in range here. The cast is needed because std::isdigit
    // is undefined for a negative char, which a byte outside ASCII can be.
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '#' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i]) return false;
    return true;
}

// A missing folder, or a plain file at that path, gives an empty list instead of an exception, so
// a test can ask for "no files" before a capture has made the folder. The order of the entries is
// unspecified, so callers use the count, or the entry when there is just one.
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    return out;
}

// Members are destroyed in reverse order, so the UI system and the renderer die before the engine
// that holds pointers to them; TearDown therefore takes both out of the engine first. The
// temporary folder is declared first and goes last.
class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::os::setDataFolderOverride(engine.host(), dir.path() / "user");
        std::string error;
        renderer = render::Renderer::create({render::Backend::Offscreen, 320, 180, "test", TOVREN_CONTENT_DIR}, &error);
        ASSERT_TRUE(renderer) << error;
        engine.addModule(renderer.get());
        engine.addModule(&ui);
        auto* cam = engine.world().createObject("Camera");
        // The camera stands back from the origin, where the crate is left, so the crate covers the
        // middle of the picture and the corners show the background. Unlit keeps the crate's red
        // independent of lights, which the colour checks rely on.
        cam->transform().setLocalPosition({0, 0, -5});
        cam->addComponent<render::Camera>()->backgroundColor = {0.1f, 0.2f, 0.7f, 1.f};
        auto* box = engine.world().createObject("Crate");
        auto* mesh = box->addComponent<render::MeshRenderer>();
        mesh->color = {0.9f, 0.1f, 0.1f, 1.f};
        mesh->unlit = true;
        cap = engine.world().createObject("Capture")->addComponent<CapScreen>();
    }
    void TearDown() override {
        // The clock hook is static and outlives the fixture. Without this reset a later test would
        // still get the frozen time of an earlier one.
        CapScreen::wallClock = [] { return std::chrono::system_clock::now(); };
        engine.world().destroyAll();
        engine.removeModule(&ui);
        // A failed assertion in SetUp still leads here, possibly with no renderer made, hence the
        // check.
        if (renderer) engine.removeModule(renderer.get());
    }
    /// A toast line as a scene holds one, registered as the toast.
    void makeToast() {
        // This flag is static too and may be left set by an earlier engine, so it is cleared
        // before the new toast is added.
        game::BubbleInfoUGUI::bInit() = false;
        engine::SceneObject* line = engine.world().createObject("Line", engine.world().createObject("Toast"));
        line->addComponent<engine::ui::RectTransform>();
        // The component is made on its own so that m_Text is filled in before it joins its object.
        auto toast = engine::makeComponent<game::BubbleInfoUGUI>();
        toast->m_Text = line->addComponent<engine::ui::Text>();
        line->setActive(false);
        line->parent()->addComponent(std::move(toast));
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
    /// A frame in which C goes down, then one in which it comes up.
    void pressC(double realDelta = -1.0) {
        engine.input().queueKey(engine::Key::C, true);
        engine.frame(realDelta);
        // The release is just queued; the caller's next frame delivers it. With two calls in a
        // row, the release and the second press reach the same frame, in that order.
        engine.input().queueKey(engine::Key::C, false);
    }
    [[nodiscard]] fs::path shots() const { return dir.path() / "user" / "screenshots"; }

    testsupport::TempDir dir{"tovren-capture"};
    engine::Engine engine;
    std::unique_ptr<render::Renderer> renderer;
    engine::ui::UiSystem ui;
    CapScreen* cap = nullptr;
};

TEST_F(Capture, KeyCWritesThePngOfTheFinishedFrameInsideTheDataFolder) {
    // The start hook in frame 1 counts as a press, so C goes down in frame 21, 20/60 = 0.33 s
    // later and clear of the 0.2 s rule.
    frames(20);
    pressC();
    const auto files = filesIn(shots());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(isCaptureName(files[0].filename().string())) << files[0];
    EXPECT_EQ(CapScreen::folder(), shots());
    EXPECT_TRUE(engine::log().contains("picPath:" + files[0].string()));
    EXPECT_TRUE(engine::log().contains("imagebytes:"));
    EXPECT_FALSE(cap->capturing());

    render::Image8 png, frame;
    std::string error;
    ASSERT_TRUE(render::readPng(files[0], png, &error)) << error;
    // No frame runs between the key press and this read, so the renderer still holds the picture
    // the file was made from and the pixels must match exactly. Alpha is left out of the
    // comparison.
    ASSERT_TRUE(renderer->capture(frame));
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 180);
    for (auto [x, y] : {std::pair{160, 90}, {5, 5}, {300, 170}})
        for (int c = 0; c < 3; ++c) EXPECT_EQ(png.at(x, y)[c], frame.at(x, y)[c]) << x << "," << y;
    EXPECT_GT(png.at(160, 90)[0], 200) << "the red crate in the middle";
    EXPECT_GT(png.at(5, 5)[2], 150) << "the blue sky in the corner";
}

TEST_F(Capture, PressesCloserThanAFifthOfASecondMakeOneFile) {
    struct Case {
        int framesBetween;  // of 1/60 s
        std::size_t files;
    };
    for (const Case& c : {Case{6, 1}, Case{18, 2}}) {
        // Emptying the folder makes the count below belong to this case alone; the 30 frames after
        // it put half a second between this case and the last press of the one before.
        fs::remove_all(shots());
        frames(30);
        pressC();
        // One frame fewer, because pressC runs a frame itself: 6 means 5 plain frames and the
        // press, 0.1 s and refused; 18 means 0.3 s and taken.
        frames(c.framesBetween - 1);
        pressC();
        EXPECT_EQ(filesIn(shots()).size(), c.files) << c.framesBetween << " frames apart";
    }
}

TEST_F(Capture, APressExactlyAFifthOfASecondAfterTheLastIsIgnored) {
    engine.frame(0.25);  // the start hook takes this as the last press
    pressC(0.2);
    EXPECT_TRUE(filesIn(shots()).empty());
    // This press comes 0.2001 s after the start hook's time and is taken. It also shows that a
    // refused press does not restart the interval: counted from the refused one, just 0.0001 s
    // would have passed.
    pressC(0.0001);
    EXPECT_EQ(filesIn(shots()).size(), 1u);
}

TEST_F(Capture, AFailedCaptureIsToldOnScreenAndTheKeyTakesTheNextPress) {
    makeToast();
    // Static, so that the clock lambda can read it without a capture. Holding the time still makes
    // the file name known in advance, and both presses of each case aim at the same file.
    static std::chrono::system_clock::time_point when;
    when = std::chrono::system_clock::now();
    CapScreen::wallClock = [] { return when; };
    const fs::path sameName = shots() / CapScreen::fileName(when);
    struct Case {
        const char* what;
        const char* logged;
        void (*fail)(const fs::path& shots, const fs::path& sameName);
        bool fullDisk;
    };
    const Case cases[] = {
        {"a file where the folder should be", "screenshot: cannot make the folder",
         [](const fs::path& shots, const fs::path&) {
             fs::create_directories(shots.parent_path());
             std::ofstream(shots) << "a file where the folder should be";
         },
         false},
        {"a full disk, over yesterday's picture of the same name", "File too large",
         [](const fs::path& shots, const fs::path& name) {
             fs::create_directories(shots);
             std::ofstream(name) << "yesterday's picture";
         },
         true},
    };
    for (const Case& c : cases) {
        // Removes whatever stands at the path, be it a folder or the plain file of the first case.
        fs::remove_all(shots());
        c.fail(shots(), sameName);
        engine::log().clear();
        engine::events().clear();
        frames(20);
        {
            // The limit lasts for this block alone, so the old picture is written before it starts
            // and the second press is free of it.
            std::optional<testsupport::FileSizeLimit> full;
            if (c.fullDisk) full.emplace(64);  // the frame of one colour makes a PNG of some 650 bytes
            pressC();
        }
        EXPECT_FALSE(cap->capturing()) << c.what;
        // For the full disk the expected text is the system's own message for a write beyond the
        // file size limit, so the log has to carry the cause through.
        EXPECT_TRUE(engine::log().contains(c.logged)) << c.what;
        ASSERT_EQ(engine::events().count("toast"), 1u) << c.what;
        EXPECT_EQ(engine::events().all().back().text("text"), CapScreen::kCannotSave) << c.what;
        // Skipped in the first case, where a plain file still occupies the folder's path.
        if (fs::is_directory(shots())) {
            std::ifstream in(sameName);
            std::string kept;
            std::getline(in, kept);
            EXPECT_EQ(kept, "yesterday's picture") << c.what << ": a failed picture leaves the file";
        }

        // The cause gone, the next press takes a picture.
        fs::remove_all(shots());
        frames(20);
        pressC();
        render::Image8 png;
        std::string error;
        EXPECT_TRUE(render::readPng(sameName, png, &error)) << c.what << ": " << error;
        // Events are not cleared between the two presses, so a count still at 1 is the failure's
        // toast and the good picture added none.
        EXPECT_EQ(engine::events().count("toast"), 1u) << c.what << ": a picture saved is not a failure";
    }
}

TEST_F(Capture, AFileOfTheSameNameIsReplaced) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 23;
    local.tm_hour = 19;
    local.tm_min = 5;
    local.tm_sec = 7;
    // Lets mktime work out whether daylight saving applies, so the local hour stays 19 in any time
    // zone.
    local.tm_isdst = -1;
    static std::chrono::system_clock::time_point when;
    // 123456 microseconds are 1234.56 ten-thousandths of a second; the name ends in 1234, where
    // rounding would give 1235.
    when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::microseconds(123456);
    const std::string name = "screencapture_2026-12-23 19-05-07-1234.png";
    EXPECT_EQ(CapScreen::fileName(when), name) << "ten-thousandths, truncated";

    CapScreen::wallClock = [] { return when; };
    fs::create_directories(shots());
    // Not a PNG, so the file can be read back below only if it was really replaced. The count of
    // one also shows that no helper file stays beside it.
    std::ofstream(shots() / name) << "stale";
    frames(20);
    pressC();
    render::Image8 png;
    std::string error;
    EXPECT_TRUE(render::readPng(shots() / name, png, &error)) << error;
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(filesIn(shots()).size(), 1u);
}

/// Frames (of the fixed 1/60 s headless step) at which C went down and a capture began, in a fresh
/// engine drawing through `renderer` (or nothing, when null).
std::vector<std::int64_t> acceptedPresses(const std::vector<std::int64_t>& pressFrames, const fs::path& data,
                                          render::Renderer* renderer = nullptr) {
    // Each call has its own engine, so frame numbers and the start hook begin afresh. The list
    // must not be empty and must ascend, as its last entry sets how many frames run.
    engine::Engine engine;
    engine::os::setDataFolderOverride(engine.host(), data);
    engine.log().setEcho(false);
    if (renderer) engine.addModule(renderer);
    engine.world().createObject("Camera")->addComponent<render::Camera>();
    engine.world().createObject("Capture")->addComponent<CapScreen>();
    std::vector<std::int64_t> accepted;
    for (std::int64_t frame = 1; frame <= pressFrames.back(); ++frame) {
        const bool press = std::find(pressFrames.begin(), pressFrames.end(), frame) != pressFrames.end();
        // The key's state is queued in each frame, so it comes up in the frame after a press and
        // the next press is a new one.
        engine.input().queueKey(engine::Key::C, press);
        engine.log().clear();
        engine.frame();
        // The log was cleared just before the frame, so a match belongs to this frame. The line
        // marks a capture begun, not one saved: it appears without a renderer as well.
        if (engine.log().contains("picPath:")) accepted.push_back(frame);
    }
    engine.world().destroyAll();
    // The renderer belongs to the caller, who uses it again with the next engine, so it must leave
    // this one before the engine is destroyed.
    if (renderer) engine.removeModule(renderer);
    return accepted;
}

TEST(CaptureHeadless, WithoutARendererTheCaptureFailsSaysWhyAndTheKeyTakesTheNextPress) {
    testsupport::TempDir dir{"tovren-capture"};
    {
        engine::Engine engine;
        engine::os::setDataFolderOverride(engine.host(), dir.path() / "user");
        auto* cap = engine.world().createObject("Capture")->addComponent<CapScreen>();
        for (int i = 0; i < 20; ++i) engine.frame();
        engine.input().queueKey(engine::Key::C, true);
        engine.frame();
        EXPECT_FALSE(cap->capturing());
        EXPECT_TRUE(engine::log().contains("screenshot: nothing is drawn headless"));
        EXPECT_TRUE(filesIn(dir.path() / "user" / "screenshots").empty());
    }
    // Frame 21 is 20 frames after the start hook and frame 40 is 19 after that, both over 0.2 s.
    // The second is accepted only if the failed first capture did not leave the component busy.
    EXPECT_EQ(acceptedPresses({21, 40}, dir.path() / "user"), (std::vector<std::int64_t>{21, 40}));
}

TEST(CaptureClock, ThePressRuleHoldsWhicheverFrameThePressComesIn) {
    // Twelve frames are exactly 0.2 s: ignored; thirteen are more: taken. The clock's running sum
    // of 1/60 reads a hair over twelve frames' worth from some frames on, so every start is tried
    // (from frame 14: the start hook in frame 1 counts as the last press).
    testsupport::TempDir dir{"tovren-capture"};
    std::string error;
    // One small renderer serves all 102 runs, since this test looks at which presses are taken and
    // not at the pictures. Files left by earlier runs do no harm, because acceptance is read from
    // the log.
    auto renderer = render::Renderer::create({render::Backend::Offscreen, 32, 18, "test", TOVREN_CONTENT_DIR}, &error);
    ASSERT_TRUE(renderer) << error;
    for (std::int64_t first = 14; first <= 64; ++first) {
        EXPECT_EQ(acceptedPresses({first, first + 12}, dir.path() / "user", renderer.get()),
                  (std::vector<std::int64_t>{first}))
            << "first press in frame " << first;
        EXPECT_EQ(acceptedPresses({first, first + 13}, dir.path() / "user", renderer.get()),
                  (std::vector<std::int64_t>{first, first + 13}))
            << "first press in frame " << first;
    }
}

}  // namespace
