#pragma once
// CapScreen: key C saves the finished frame as a PNG in the "screenshots" folder beside the
// application's data folder (inside the user data folder, so --data-dir keeps it there). Presses
// closer than 0.2 s of real time to the last accepted one are ignored, and so is any press while a
// capture is under way. A capture that fails (no picture drawn, folder or file not writable) logs
// why and leaves the component capturing, so it starts no more captures.
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/component.h"

namespace game {

class CapScreen : public engine::Component {
public:
    void onStart() override;
    void onFrame() override;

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

    bool isCapturing = false;
    double lastPressTime = 0;  // real seconds since start-up
};

}  // namespace game
