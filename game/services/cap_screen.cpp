#include "game/services/cap_screen.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/os/data_folders.h"
#include "engine/render/renderer.h"
#include "game/services/bubble_info_ugui.h"

namespace game {

namespace {
/// Presses this close to the last accepted one, or closer, are ignored.
constexpr std::int64_t kMinPressGap = 200'000;  // microseconds

/// Real time since start-up in whole microseconds. The clock's seconds are a running sum of each
/// frame's step, and 1/60 added up drifts a hair off the exact time (twelve frames from frame 21
/// read a little over 0.2 s): rounded to microseconds, frame-exact times compare exactly.
std::int64_t realtimeMicros() { return std::llround(engine::time().realtimeSinceStartup * 1e6); }

std::chrono::system_clock::time_point systemNow() { return std::chrono::system_clock::now(); }
}  // namespace

std::chrono::system_clock::time_point (*CapScreen::wallClock)() = systemNow;

void CapScreen::onStart() {
    isCapturing = false;
    lastPressTime = realtimeMicros();
}

void CapScreen::onFrame() {
    if (!engine::input().keyDown(engine::Key::C) || isCapturing) return;
    const std::int64_t now = realtimeMicros();
    if (now - lastPressTime <= kMinPressGap) return;
    lastPressTime = now;
    isCapturing = true;
    startRoutine(doCapture());
}

std::filesystem::path CapScreen::folder() {
    return (engine::os::applicationDataPath() / "./../screenshots").lexically_normal();
}

std::string CapScreen::fileName(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // to_time_t may round; the fraction is taken from the whole seconds it answered.
    auto fraction = std::chrono::duration_cast<std::chrono::microseconds>(
        when - std::chrono::system_clock::from_time_t(seconds));
    if (fraction.count() < 0) fraction = {};
    char text[64];
    std::snprintf(text, sizeof text, "screencapture_%04d-%02d-%02d %02d-%02d-%02d-%04d.png", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(fraction.count() / 100 % 10000));
    return text;
}

engine::Routine CapScreen::doCapture() {
    isCapturing = true;
    co_await engine::endOfFrame();
    // Whatever happens below, the key takes the next press; a failure is also told on screen.
    if (!capture()) BubbleInfoUGUI::s_ShowText(kCannotSave);
    isCapturing = false;
}

bool CapScreen::capture() {
    const std::filesystem::path dir = folder();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        engine::logError("screenshot: cannot make the folder '" + dir.string() + "': " +
                         (ec ? ec.message() : std::string("a file is in the way")));
        return false;
    }
    const std::filesystem::path file = dir / fileName(wallClock());
    engine::logInfo("picPath:" + file.string());

    engine::render::Renderer* renderer = engine::render::Renderer::current();
    engine::render::Image8 picture;
    if (!renderer || !renderer->capture(picture)) {
        engine::logError(std::string("screenshot: ") +
                         (renderer ? "no frame has been drawn yet" : "nothing is drawn headless (run with --render)"));
        return false;
    }

    // A file of the same name is replaced only by a whole picture: a failed write leaves it.
    std::string error;
    if (!engine::render::writePng(file, picture, &error)) {
        engine::logError("screenshot: " + error);
        return false;
    }
    const auto bytes = std::filesystem::file_size(file, ec);
    engine::logInfo("imagebytes:" + std::to_string(ec ? 0 : bytes) + " (" + std::to_string(picture.width) + "x" +
                    std::to_string(picture.height) + " RGB)");
    return true;
}

}  // namespace game
