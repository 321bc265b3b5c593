#pragma once
// LevelState: the level being played as the game keeps it — the crates the cargo watch counts on
// the bed and has seen loaded, the delivered-crate score, the crates this level's goal took in and
// how the level stands (running, complete, failed). The one place these are read from outside the
// components that keep them: the HUD, the end panel, automation and the autopilot run all ask here.
// Costs the game state lookup and a few reads; allocates nothing.
#include <cstdint>

namespace game {

enum class LevelOutcome : std::uint8_t { Running, Complete, Failed };

struct LevelState {
    /// Crates the cargo watch counts on the bed now; may go below 0 (see smallInVolume).
    int cratesOnBed = 0;
    /// The crates loaded: the most counted on the bed since the scene loaded, never fewer than are
    /// on it now. The "loaded" of the HUD's counter and the end panel.
    int cratesLoaded = 0;
    /// Crates delivered at the goal of the scene loaded now (0 until it is reached).
    int cratesDelivered = 0;
    /// The delivered-crate score as it stands: small and large crates delivered, kept across loads
    /// until a restart clears it.
    int deliveredSmall = 0;
    int deliveredLarge = 0;
    /// A crate has been counted in since the last reset: an empty bed now fails the level.
    bool armed = false;
    /// The level's failure countdown or its completion has begun (the pause is kept out).
    bool finished = false;
    /// Complete once the end panel's result is shown, failed once the failed panel is; running
    /// until then, and in a scene that is not a level.
    LevelOutcome outcome = LevelOutcome::Running;

    /// Crates on the bed as the player is shown them: none below 0.
    [[nodiscard]] int cratesKept() const { return cratesOnBed > 0 ? cratesOnBed : 0; }
};

/// The current engine's level state.
[[nodiscard]] LevelState levelState();

/// Called by the goal: `crates` delivered at this scene's goal (added to what it took in before).
void noteCratesDelivered(int crates);
/// Called by the in-level menu when the level completes or fails.
void noteLevelOutcome(LevelOutcome outcome);

}  // namespace game
