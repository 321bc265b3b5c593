#pragma once
// AdDecision: what the ad service decided, told as it decides it (CorvaneAds::decisions()), so a
// watcher hears the service's own answer instead of working it out from its fields. Plain values,
// passed by reference: telling one allocates nothing.
#include <cstdint>

namespace game {

enum class AdDecisionKind : std::uint8_t {
    InterstitialScheduled,  ///< an interstitial request was taken; it is due at `due`
    InterstitialHeldBack,   ///< an interstitial request fell inside the pacing gap: no advert
    InterstitialNoService,  ///< an interstitial was asked for with no service running: nothing
    InterstitialShown,      ///< the scheduled interstitial, now due, was handed to `network`
    InterstitialNotShown,   ///< the scheduled interstitial came due and no network showed one
    RewardedShown,          ///< a rewarded video was handed to `network`
    RewardedNotReady,       ///< a rewarded video was asked for with none ready ("VIDEO IS NOT READY!")
    RewardedBusy,           ///< one was asked for while another is on screen: answered "no reward" at once
    RewardedAnswered,       ///< a rewarded video shown has ended and the game heard `earned`
    LoadRetried,            ///< a timed retry of `ad`'s failed load (`failures` failed loads in a row)
};

enum class AdNetworkId : std::uint8_t { None, Primary, Video };
enum class AdSlot : std::uint8_t { None, Banner, Interstitial, Rewarded };

struct AdDecision {
    AdDecisionKind kind = AdDecisionKind::InterstitialScheduled;
    AdNetworkId network = AdNetworkId::None;
    AdSlot ad = AdSlot::None;
    int failures = 0;
    bool earned = false;  ///< RewardedAnswered: the reward was earned
    float at = 0.f;   ///< real seconds since start-up when the service decided
    float due = 0.f;  ///< InterstitialScheduled: real seconds at which it is due
};

[[nodiscard]] constexpr const char* toString(AdNetworkId n) {
    switch (n) {
        case AdNetworkId::Primary: return "primary";
        case AdNetworkId::Video: return "video";
        case AdNetworkId::None: break;
    }
    return "";
}

}  // namespace game
