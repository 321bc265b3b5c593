#pragma once
// scoreKeeper: the older crate-scoring component. Its delivered-crate counters are shared level
// values: the goal adds to them, and every way out of a level clears them. In the scenes of the
// older level chain its start hook sets three time thresholds; nothing reads them, nor the
// editor-set references and scores.
#include <array>
#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class newTimer;
class SmallCrateDropOff;

class scoreKeeper : public engine::Component {
public:
    engine::Ref<newTimer> myCurrentTime;
    engine::Ref<SmallCrateDropOff> freezeTimer;
    int smallScore = 0;
    int largeScore = 0;
    int timeBonus = 0;
    /// Small and large crates delivered at the goal in the level being played; 0 at start-up.
    static int& smallCrateNumber();
    static int& largeCrateNumber();
    float firstTimer = 0.f;
    float secondTimer = 0.f;
    float thirdTimer = 0.f;

    /// The thresholds of the active scene, when it is a level of the chain.
    void onStart() override;
    void scoreReadout();

    /// First, second and third thresholds of a chain level, by scene name; nullopt elsewhere.
    [[nodiscard]] static std::optional<std::array<float, 3>> thresholdsFor(std::string_view scene);
};

}  // namespace game
