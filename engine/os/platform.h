#pragma once
// What the game runs on: the kind of player and the screen size. Set by the runner (the window or
// the headless loop) and kept by the current engine's host, so each new host (and so each engine
// that makes its own) starts headless at 1280x720; with no engine the queries answer those
// defaults. Queries are plain reads, cheap for every frame.
#include <optional>

namespace engine::os {

enum class Platform { DesktopPlayer, Headless };

/// Headless until a window says otherwise.
[[nodiscard]] Platform platform();
void setPlatform(Platform p);

/// Screen size in pixels, set by the window or renderer; 1280x720 headless.
[[nodiscard]] int screenWidth();
[[nodiscard]] int screenHeight();
void setScreenSize(int width, int height);

/// The device's tilt to the side from its orientation sensor, -1 (left) .. 1 (right); nullopt on
/// a device without one (every desktop, and headless). Set by the platform (the web page's
/// orientation events); NaN says the sensor is gone.
[[nodiscard]] std::optional<float> deviceTilt();
void setDeviceTilt(float tilt);

}  // namespace engine::os
