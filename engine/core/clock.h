#pragma once
// The engine's clocks, advanced once per frame (first step of the frame).
#include <cstdint>

namespace engine {

struct Clock {
    /// Game seconds this frame: real delta (capped at maxDelta) times the time scale; 0 while held.
    float deltaTime = 0.f;
    /// Real seconds this frame, uncapped by the time scale.
    float unscaledDeltaTime = 0.f;
    /// Game seconds since start-up (sum of deltaTime).
    double time = 0.0;
    /// Real seconds since start-up: wall clock in a window, frames × fixed step headless.
    double realtimeSinceStartup = 0.0;
    /// Game seconds since the current scene finished loading.
    double timeSinceLevelLoad = 0.0;
    /// 1 playing, 0 stopped, 0.000001 frozen. Steers game time only.
    float timeScale = 1.f;
    /// While set, game time stands still whatever the time scale (something covers the whole
    /// screen, such as a full-screen advert): no physics steps, no game-time waits end. Kept apart
    /// from the time scale, which the game keeps steering and finds as it left it.
    bool held = false;
    /// Frames begun since start-up; the first frame is 1.
    std::int64_t frameCount = 0;
    /// Length of one physics step in game seconds.
    float fixedDeltaTime = 0.02f;
    /// A real delta above this is cut down to it, so a stall does not launch the physics.
    float maxDelta = 1.f / 3.f;
};

}  // namespace engine
