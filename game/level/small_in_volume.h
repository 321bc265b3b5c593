#pragma once
// smallInVolume: the cargo watch, on the truck bed's trigger volume. Crates are authored with their
// lost tags ("sMissing", "largeMissing"); entering the bed turns a lost tag into the in-bed tag and
// counts the crate, leaving turns it back. Once armed, a count of zero or less runs a frozen
// countdown of `alarm1` frames, then fails the level.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class Reset;

inline constexpr const char* kSmallCrateTag = "smallCrate";
inline constexpr const char* kSmallMissingTag = "sMissing";
inline constexpr const char* kLargeCrateTag = "largeCrate";
inline constexpr const char* kLargeMissingTag = "largeMissing";

class smallInVolume : public engine::Component {
public:
    /// Crates counted as in the bed, shared by every watch and kept across loads; may go below 0.
    static int& numberOfCrates();
    /// The level's reset (editor-set); the watch itself does not use it.
    engine::Ref<Reset> failed;
    /// Failure countdown in frames: 120 as constructed, 100 from the start hook.
    int alarm1 = 120;
    /// Armed: a crate has been counted in since the last reset. Shared and kept across loads.
    static bool& canReset();
    /// The crates loaded: the most the watch has counted on the bed since this scene loaded.
    [[nodiscard]] static int cratesLoaded();

    static constexpr int kCountdownFrames = 100;

    /// The first watch of a newly loaded scene starts the shared count and armed flag clear, so a
    /// level starts from nothing whichever way the last one was left (crates that fell while it
    /// waited to leave, or a load that skipped its leave paths).
    void onCreate() override;
    void onStart() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    /// Every frame, whatever the time scale: one countdown step while armed and empty.
    void onFrame() override;

private:
    static void countIn();
};

}  // namespace game
