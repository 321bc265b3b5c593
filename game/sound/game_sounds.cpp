#include "game/sound/game_sounds.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "game/game_state.h"
#include "game/level/small_in_volume.h"

namespace game {

namespace sounds {

void listen() {
    engine::Engine* e = engine::Engine::tryCurrent();
    if (!e) return;
    GameState& state = e->state<GameState>();
    if (state.soundsListening) return;
    state.soundsListening = true;
    state.soundEvents = e->events().subscribe([](const engine::Event& event) {
        if (event.kind == "levelComplete") engine::audio::play(engine::audio::Sound::Win);
    });
}

void crateLeftBed() {
    engine::audio::play(engine::audio::Sound::Thud, 0.8f);
    // The count can only reach zero once a crate was counted in: this is the moment the level is
    // lost (the failed panel follows after the countdown, when the fader has taken the sound down).
    if (smallInVolume::numberOfCrates() <= 0 && smallInVolume::canReset())
        engine::audio::play(engine::audio::Sound::Fail);
}

void coinsAdded() { engine::audio::play(engine::audio::Sound::Coin); }

}  // namespace sounds

void CrateKnock::onPhysicsStep() {
    const auto* body = object().getComponent<engine::physics::Rigidbody>();
    if (!body) return;
    const glm::vec3 v = body->velocity();
    const float dt = engine::time().fixedDeltaTime;
    glm::vec3 expected = last_;
    if (auto* world = engine::physics::PhysicsWorld::find()) expected += world->gravity() * dt;
    const float knock = seen_ ? glm::length(v - expected) : 0.f;
    last_ = v;
    seen_ = true;
    const float now = static_cast<float>(engine::time().time);
    if (quietUntil_ < 0.f) quietUntil_ = now + settle;
    if (knock < minImpact || now < quietUntil_) return;
    quietUntil_ = now + quiet;
    engine::audio::play(engine::audio::Sound::Thud, std::clamp(0.3f + (knock - minImpact) / 5.f, 0.3f, 1.f));
}

}  // namespace game
