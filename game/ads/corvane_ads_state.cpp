// The ad service's shared state (held per engine), its percentage draws and clock.
#include "engine/core/engine.h"
#include "game/ads/corvane_ads.h"
#include "game/game_state.h"

namespace game {

// These accessors return references into gameState().ads, so callers write the shared value by
// assigning through them, as onStart does with `s_showAdBar() = 10` and CVVideoAds with the
// interstitial's closing time.
engine::Ref<CorvaneAds>& CorvaneAds::AdInstance() { return gameState().ads.instance; }
bool& CorvaneAds::requireConfig() { return gameState().ads.requireConfig; }
int& CorvaneAds::s_showAdBar() { return gameState().ads.showAdBar; }
int& CorvaneAds::s_showInterstitial() { return gameState().ads.showInterstitial; }
int& CorvaneAds::s_showVideo() { return gameState().ads.showVideo; }
bool& CorvaneAds::sbBarStatus() { return gameState().ads.barStatus; }
OpAdMode& CorvaneAds::s_mode() { return gameState().ads.mode; }
float& CorvaneAds::LastInterstitialAdClosedTime() { return gameState().ads.lastInterstitialAdClosedTime; }
int& CorvaneAds::VideoCheckCount() { return gameState().ads.videoCheckCount; }
engine::Broadcast<AdDecision>& CorvaneAds::decisions() { return gameState().adDecisions; }

// Stamps the decision with now() as it is published, so listeners see the same clock the retry
// delays run on.
void CorvaneAds::tell(AdDecisionKind kind, AdNetworkId network, AdSlot ad, int failures, float due) {
    const engine::Broadcast<AdDecision>& to = decisions();
    to.publish(AdDecision{kind, network, ad, failures, false, now(), due});
}

int CorvaneAds::drawPercent() { return engine::random().range(0, 100); }

// Real time runs on while the time scale is 0, so retries and the scheduled interstitial still
// fall due in a paused game.
float CorvaneAds::now() { return static_cast<float>(engine::time().realtimeSinceStartup); }

}  // namespace game
