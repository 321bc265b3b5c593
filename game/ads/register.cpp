#include "game/ads/register.h"

#include "engine/content/registry.h"
#include "game/ads/corvane_ads.h"

namespace game {

void registerAdComponents(engine::ComponentRegistry& r) {
    r.add<CorvaneAds>("CorvaneAds", [](engine::FieldList<CorvaneAds>& f) { f.field("isPaidVersion", &CorvaneAds::isPaidVersion); });
}

}  // namespace game
