#pragma once
// CapScreen: key C saves the finished frame as a PNG in the "screenshots" folder beside the
// application's data folder (inside the user data folder, so --data-dir keeps it there). Presses
// 0.2 s of real time or less after the last accepted one are ignored (times compared in whole
// microseconds, so the rule holds exactly under the fixed headless step), and so is any press while
// a capture is under way. A capture that fails (no picture drawn, folder or file not writable) logs
// why, says on the toast that the picture could not be saved, and the key takes the next press.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/component.h"

namespace game {

class CapScreen : public engine::Component {
public:
    void onStart() override;
    void onFrame() override;

    /// The toast shown when a capture fails.
    static constexpr const char* kCannotSave = "The screenshot could not be saved";

    [[nodiscard]] bool capturing() const { return isCapturing; }

    /// The folder captures go to: the application's data folder joined with "./../screenshots".
    [[nodiscard]] static std::filesystem::path folder();
    /// "screencapture_yyyy-MM-dd HH-mm-ss-ffff.png" for a local date and time (fraction truncated
    /// to ten-thousandths of a second).
    [[nodiscard]] static std::string fileName(std::chrono::system_clock::time_point when);
    /// The wall clock file names are made from; tests replace it to know a name in advance. It is
    /// process-wide on purpose: a clock seam for tests, never written by the game, holding no state.
    static std::chrono::system_clock::time_point (*wallClock)();

private:
    engine::Routine doCapture();
    /// The capture itself, once the frame is finished; false, with the reason logged, when it fails.
    bool capture();

    bool isCapturing = false;
    std::int64_t lastPressTime = 0;  // real time since start-up, microseconds
};

}  // namespace game
