// Screenshot capture through the real engine and an offscreen renderer: key C writes the finished
// frame as a PNG in the data folder's screenshots folder, with the 0.2 s rule, one capture at a time,
// and a file of the same name replaced.
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/core.h"
#include "engine/os/data_folders.h"
#include "engine/render/render.h"
#include "game/services/cap_screen.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
namespace render = engine::render;
using game::CapScreen;

namespace {

/// The name has the shape "screencapture_yyyy-MM-dd HH-mm-ss-ffff.png", '#' standing for a digit.
bool isCaptureName(const std::string& name) {
    const std::string shape = "screencapture_####-##-## ##-##-##-####.png";
    if (name.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '#' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i]) return false;
    return true;
}

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    return out;
}

class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::os::setDataFolderOverride(engine.host(), dir.path() / "user");
        std::string error;
        renderer = render::Renderer::create({render::Backend::Offscreen, 320, 180, "test", TOVREN_CONTENT_DIR}, &error);
        ASSERT_TRUE(renderer) << error;
        engine.addModule(renderer.get());
        auto* cam = engine.world().createObject("Camera");
        cam->transform().setLocalPosition({0, 0, -5});
        cam->addComponent<render::Camera>()->backgroundColor = {0.1f, 0.2f, 0.7f, 1.f};
        auto* box = engine.world().createObject("Crate");
        auto* mesh = box->addComponent<render::MeshRenderer>();
        mesh->color = {0.9f, 0.1f, 0.1f, 1.f};
        mesh->unlit = true;
        cap = engine.world().createObject("Capture")->addComponent<CapScreen>();
    }
    void TearDown() override {
        CapScreen::wallClock = [] { return std::chrono::system_clock::now(); };
        engine.world().destroyAll();
        if (renderer) engine.removeModule(renderer.get());
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
    /// A frame in which C goes down, then one in which it comes up.
    void pressC(double realDelta = -1.0) {
        engine.input().queueKey(engine::Key::C, true);
        engine.frame(realDelta);
        engine.input().queueKey(engine::Key::C, false);
    }
    [[nodiscard]] fs::path shots() const { return dir.path() / "user" / "screenshots"; }

    testsupport::TempDir dir{"tovren-capture"};
    engine::Engine engine;
    std::unique_ptr<render::Renderer> renderer;
    CapScreen* cap = nullptr;
};

TEST_F(Capture, KeyCWritesThePngOfTheFinishedFrameInsideTheDataFolder) {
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
        fs::remove_all(shots());
        frames(30);
        pressC();
        frames(c.framesBetween - 1);
        pressC();
        EXPECT_EQ(filesIn(shots()).size(), c.files) << c.framesBetween << " frames apart";
    }
}

TEST_F(Capture, APressExactlyAFifthOfASecondAfterTheLastIsIgnored) {
    engine.frame(0.25);  // the start hook takes this as the last press
    pressC(0.2);
    EXPECT_TRUE(filesIn(shots()).empty());
    pressC(0.0001);
    EXPECT_EQ(filesIn(shots()).size(), 1u);
}

TEST_F(Capture, AFailedCaptureStaysUnderWayAndLaterPressesAreIgnored) {
    fs::create_directories(shots().parent_path());
    std::ofstream(shots()) << "a file where the folder should be";
    frames(20);
    pressC();
    EXPECT_TRUE(cap->capturing());
    EXPECT_TRUE(engine::log().contains("screenshot: cannot make the folder"));
    fs::remove(shots());
    engine::log().clear();
    frames(60);
    pressC();
    EXPECT_FALSE(engine::log().contains("picPath:"));
    EXPECT_FALSE(fs::exists(shots()));
}

TEST_F(Capture, AFileOfTheSameNameIsReplaced) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 23;
    local.tm_hour = 19;
    local.tm_min = 5;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    static std::chrono::system_clock::time_point when;
    when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::microseconds(123456);
    const std::string name = "screencapture_2026-12-23 19-05-07-1234.png";
    EXPECT_EQ(CapScreen::fileName(when), name) << "ten-thousandths, truncated";

    CapScreen::wallClock = [] { return when; };
    fs::create_directories(shots());
    std::ofstream(shots() / name) << "stale";
    frames(20);
    pressC();
    render::Image8 png;
    std::string error;
    EXPECT_TRUE(render::readPng(shots() / name, png, &error)) << error;
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(filesIn(shots()).size(), 1u);
}

TEST(CaptureHeadless, WithoutARendererTheCaptureFailsAndSaysWhy) {
    testsupport::TempDir dir{"tovren-capture"};
    {
        engine::Engine engine;
        engine::os::setDataFolderOverride(engine.host(), dir.path() / "user");
        auto* cap = engine.world().createObject("Capture")->addComponent<CapScreen>();
        for (int i = 0; i < 20; ++i) engine.frame();
        engine.input().queueKey(engine::Key::C, true);
        engine.frame();
        EXPECT_TRUE(cap->capturing());
        EXPECT_TRUE(engine::log().contains("screenshot: nothing is drawn headless"));
        EXPECT_TRUE(filesIn(dir.path() / "user" / "screenshots").empty());
    }
}

}  // namespace
