#include "game/ads/register.h"

#include "engine/content/registry.h"
#include "game/ads/corvane_ads.h"

namespace game {

void registerAdComponents(engine::ComponentRegistry& r) {
    r.addEnum<sdk::primary::AdPosition>({{"Top", 0}, {"Bottom", 1}});
    // The build settings are the only editor-set fields; all other state is the service's own.
    r.add<CorvaneAds>("CorvaneAds", [](engine::FieldList<CorvaneAds>& f) {
        f.field("isPaidVersion", &CorvaneAds::isPaidVersion);
        f.field("m_barPostion", &CorvaneAds::m_barPostion);
    });
}

}  // namespace game
