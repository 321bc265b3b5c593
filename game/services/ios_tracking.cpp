#include "game/services/ios_tracking.h"

#include "engine/core/engine.h"
#include "game/ads/corvane_ads.h"
#include "game/game_state.h"

namespace game {

engine::Ref<iOSTracking>& iOSTracking::instance() { return gameState().tracking; }

void iOSTracking::onCreate() {
    if (instance()) return;  // a later copy stays inert: the question is asked once
    instance() = this;
    engine::world().keepAcrossLoads(&object());
    m_result.clear();
    try {
        sdk::tracking::requestAuthorization();
    } catch (...) {
        // Whatever went wrong, ads start anyway.
        m_result = "-1";
    }
    startRoutine(LaunchAd());
}

void iOSTracking::SetResult(const std::string& result) { m_result = result; }

engine::Routine iOSTracking::LaunchAd() {
    while (m_result.empty()) co_await engine::nextFrame();
    // Kept across loads from the start: an answer that arrives in the frame a scene load completes
    // would otherwise see the new object destroyed by that load before the service's own start hook.
    engine::SceneObject* service = engine::world().createObject("CorvaneAds");
    engine::world().keepAcrossLoads(service);
    service->addComponent<CorvaneAds>();
}

}  // namespace game
