#pragma once
// GameState: what the game's components share beyond one component, for one engine's run: the
// shared level values, the single live instances, the ad service's pacing and edition values and
// the listeners to its decisions, and the legacy components' shared fields. The engine holds it
// (Engine::state), so a new engine, and with it a new program, starts with all of it at its
// start-of-run values, and nothing resets it by hand. Components keep their names for it as static accessors (smallInVolume::numberOfCrates(),
// GameMenu::Instance(), CorvaneAds::s_mode(), ...); only their .cpp files include this header.
// Reaching it costs the current engine's state lookup: an index into a small vector.
#include <functional>
#include <memory>

#include "engine/core/broadcast.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "game/ads/ad_conf.h"
#include "game/ads/corvane_ads.h"
#include "game/level/level_state.h"
#include "game/services/const_string_conf.h"
#include "sdk/primary_ads.h"

namespace game {

class Autopilot;
class BubbleInfoUGUI;
class GameMenu;
class LevelTable;
class StoreNotice;
class StoreView;
class iOSTracking;
struct RewardShow;

struct GameState {
    /// The shared level values: they outlive a scene load, and every way out of a level clears
    /// the crate count and the armed flag.
    struct Level {
        int numberOfCrates = 0;
        bool canReset = false;
        /// The most crates the watch has counted on the bed since the scene's load: the crates loaded.
        int cratesLoaded = 0;
        /// The scene load whose first cargo watch cleared the two values above (-1: none yet).
        int clearedForLoad = -1;
        int smallCrateNumber = 0;
        int largeCrateNumber = 0;
        bool isUp = false;  // the audio fader's direction
        /// What the goal and the in-level menu noted for one scene load (`load`); another load
        /// reads as nothing noted (game/level/level_state.h).
        struct Noted {
            int load = -1;
            int delivered = 0;
            LevelOutcome outcome = LevelOutcome::Running;
        } noted;
    } level;

    /// The level table: the registered one, and the local level of the last lookup.
    engine::Ref<LevelTable> levelTable;
    int localLevel = 0;

    engine::Ref<GameMenu> gameMenu;
    engine::Ref<BubbleInfoUGUI> toast;
    bool toastInit = false;
    engine::Ref<StoreView> storeView;
    engine::Ref<StoreNotice> storeNotice;
    bool toldMovedAside = false;
    engine::Ref<iOSTracking> tracking;
    engine::Ref<Autopilot> autopilot;

    /// The ad service's shared values, at their start-of-run values.
    struct Ads {
        engine::Ref<CorvaneAds> instance;
        bool requireConfig = false;
        int showAdBar = 10;
        int showInterstitial = 95;
        int showVideo = 0;
        bool barStatus = false;
        OpAdMode mode = OpAdMode::Mix;
        float lastInterstitialAdClosedTime = -100.f;
        int videoCheckCount = 0;
        /// Every start passes the same completion callback; it does nothing.
        std::function<void(const sdk::primary::InitializationStatus&)> initComplete;
        /// The rewarded video on screen until its callback is answered (owned by the service's handlers).
        std::weak_ptr<RewardShow> showing;
    } ads;
    /// What the ad service decides, told to whoever listens (CorvaneAds::decisions()). Beside the
    /// service's values rather than among them: resetting those leaves the listeners listening.
    engine::Broadcast<AdDecision> adDecisions;
    /// The scrambled identifiers and constant strings, decoded on first use.
    std::unique_ptr<AdConf> adConf;
    std::unique_ptr<ConstStringConf> constStrings;

    /// The legacy props' and sound toggle's shared fields.
    float spinRate = 0.f;
    float movementSpeed = 1.f;
    bool pingPong = false;
    float pingPongRange = 0.45f;
    bool isMuted = false;

    /// The game's sounds' hold on the event record (game/sound).
    engine::Events::Subscription soundEvents;
    bool soundsListening = false;
};

/// The current engine's game state; the program must have an engine.
[[nodiscard]] inline GameState& gameState() { return engine::engine().state<GameState>(); }

}  // namespace game
