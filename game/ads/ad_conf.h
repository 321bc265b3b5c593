#pragma once
// AdConf: the ad accounts' identifiers of this app, held scrambled (see EncryptBytes) and decoded on
// first use. One instance per engine's run, made on the first read of Instance().
#include "game/ads/encrypt_bytes.h"

namespace game {

class AdConf {
public:
    /// The single instance, made on first use and kept in the engine's game state.
    static AdConf& Instance();

    EncryptBytes appId;                 ///< primary ads SDK application id (38 characters)
    EncryptBytes adBarUnitId;           ///< banner ad unit id (38)
    EncryptBytes adInterstitialUnitId;  ///< interstitial ad unit id (38)
    EncryptBytes adRewardVideoUnitId;   ///< rewarded ad unit id (38)
    EncryptBytes gameId;                ///< video ads SDK game id (7)

    /// Whether the single instance has been made (tests).
    [[nodiscard]] static bool created();

private:
    AdConf();
};

}  // namespace game
