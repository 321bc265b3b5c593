#pragma once
// The game's sounds for what happens in it, made by the mixer's voices (engine/audio): the win
// tune when a level is complete, a thud when a crate leaves the bed or lands hard, the failure
// sound the moment the last crate has gone, a chime when coins are added. Clicks are the program's
// (every button), the engine hum the player truck's (vehicle/). Everything here passes through the
// listener volume, so the sound button, the older rooms' fader and the silent scene changes hold
// for it as for the rest; focus loss silences the mixer.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace game {

namespace sounds {
/// Starts listening to the current engine's events (the level-complete event plays the win tune),
/// for as long as that engine runs. Once per engine; again does nothing.
void listen();
/// A crate has left the bed: a thud, and when none is left the failure sound with it.
void crateLeftBed();
/// Coins were added to the balance.
void coinsAdded();
}  // namespace sounds

/// On a crate: a thud when its own velocity jumps by more than `minImpact` m/s in one physics step
/// beyond what gravity gives (it landed, hit the cab or the road), louder the harder the knock.
/// The first `settle` seconds of its life are silent: the crates settle on the bed as a level starts.
/// Cost per step: one velocity read.
class CrateKnock : public engine::Component {
public:
    float minImpact = 3.f;
    float settle = 1.f;
    /// Seconds of game time after a thud before the same crate thuds again.
    float quiet = 0.15f;

    void onPhysicsStep() override;

private:
    glm::vec3 last_{0.f};
    bool seen_ = false;
    float quietUntil_ = -1.f;  // game time; below 0: not yet set from `settle`
};

}  // namespace game
