#pragma once
// The simulated player of a session: it plays the game through its screens as a person would —
// the showroom (now and then a rewarded video), the level pages (the furthest open level), each
// level driven by the autopilot at a care drawn for that attempt, a pause and a resume now and then,
// a restart after a failure, next after a completion and back to the menu every few levels. It only
// presses buttons that are on screen (an advert or the consent question on top makes it wait), so
// what the session reports is what a player at the same presses would meet.
//
// Its choices come from a generator of its own, seeded from the session's seed, so the game's
// shared generator (the ad service's percentage draws) sees the same draws as for a player.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/random.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace app {
class GameRun;
}

namespace app::session {

class SessionWatch;

/// How the simulated player behaves; times in real seconds.
struct PlayerHabits {
    double videoChance = 0.4;       ///< on a menu visit, tries a rewarded video
    double anotherVideoChance = 0.3;  ///< after one, tries another
    double pauseEvery = 30;         ///< mean seconds of driving between pauses
    double pauseMin = 3, pauseMax = 20;
    double reactMin = 0.8, reactMax = 2.5;  ///< from a panel coming up to the press
    int menuEveryMin = 2, menuEveryMax = 5;  ///< completed levels between visits to the menu
    float careMin = 0.f, careMax = 1.f;
    double giveUpAfter = 240;       ///< seconds in one level before the player leaves it
    double stuckAfter = 20;         ///< seconds of driving without getting further along the route
};

/// The player could not go on: a button it needs is missing or refuses the press for long.
struct PlayerStuck : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Player {
public:
    Player(GameRun& program, SessionWatch& watch, std::uint64_t seed, double endsAt, PlayerHabits habits = {});
    /// Plays until the session's end (real seconds since start-up). Throws PlayerStuck.
    void play();
    [[nodiscard]] int levelsStarted() const { return started_; }
    /// Called after every frame with the real seconds since start-up (progress lines).
    using Progress = std::function<void(double)>;
    void onFrame(Progress p) { progress_ = std::move(p); }

private:
    struct TimeUp {};
    void frame();
    void wait(double seconds);
    /// Frames until `done` holds; false after `limit` seconds.
    template <class F>
    bool waitFor(F done, double limit);
    [[nodiscard]] bool covered() const;
    /// Presses the button at `path` (or on `object`) once nothing covers it.
    void press(const std::string& path);
    void press(engine::SceneObject& object, const std::string& what);
    [[nodiscard]] engine::SceneObject& at(const std::string& path) const;
    [[nodiscard]] double draw(double lo, double hi);

    void inMenu();
    void watchVideo();
    void chooseLevel();
    void inLevel();
    void pauseAndResume();
    /// Presses a button of the level's end or pause panel and waits for the scene to change.
    void leave(engine::SceneObject& panel, const char* button, const char* why);
    void waitForLoad(int loadsBefore);

    GameRun& program_;
    engine::Engine& engine_;
    SessionWatch& watch_;
    engine::Random rng_;
    double endsAt_;
    PlayerHabits habits_;
    int started_ = 0;
    int completedSinceMenu_ = 0;
    int menuEvery_ = 3;
    Progress progress_;
};

}  // namespace app::session
