#pragma once
// iOSTracking: asks the tracking-consent question once per run before any ad SDK starts, waits
// for the answer (any non-empty text; an error counts as "-1") and then creates the ad service on a
// new scene object. The first component registers and is kept across scene loads; later ones stay
// inert.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "sdk/tracking_consent.h"

namespace game {

class iOSTracking : public engine::Component, public sdk::tracking::ConsentReceiver {
public:
    void onCreate() override;
    /// The answer, delivered by the consent binding at platform messages. "" keeps waiting.
    void SetResult(const std::string& result) override;

    /// The registered component, or null (tests).
    [[nodiscard]] static iOSTracking* registered() { return instance().get(); }
    [[nodiscard]] const std::string& result() const { return m_result; }

private:
    engine::Routine LaunchAd();

    static engine::Ref<iOSTracking>& instance();
    std::string m_result;
};

}  // namespace game
