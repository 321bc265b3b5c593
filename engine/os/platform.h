#pragma once
// What the game runs on: the kind of player and the screen size. Set by the runner (the window or
// the headless loop) and kept by the current engine's host, so each new host (and so each engine
// that makes its own) starts headless at 1280x720; with no engine the queries answer those
// defaults. Queries are plain reads, cheap for every frame.
namespace engine::os {

enum class Platform { DesktopPlayer, Headless };

/// Headless until a window says otherwise.
[[nodiscard]] Platform platform();
void setPlatform(Platform p);

/// Screen size in pixels, set by the window or renderer; 1280x720 headless.
[[nodiscard]] int screenWidth();
[[nodiscard]] int screenHeight();
void setScreenSize(int width, int height);

}  // namespace engine::os
