/*
 * Ties component classes to the names that content and automation use for them.
 */
#include "game/services/register.h"

#include "engine/content/registry.h"
#include "game/ads/cv_video_ads.h"
#include "game/services/bubble_info_ugui.h"
#include "game/services/cap_screen.h"
#include "game/services/ios_tracking.h"
#include "game/services/store_notice.h"
#include "game/services/store_view.h"

namespace game {

// The quoted names are lookup keys, separate from the C++ identifiers: renaming a class or member
// leaves them as they are. Only the toast lists fields here, its text line and its reward entries.
void registerServiceComponents(engine::ComponentRegistry& r) {
    r.add<BubbleInfoUGUI>("BubbleInfoUGUI", [](engine::FieldList<BubbleInfoUGUI>& f) {
        f.field("m_Text", &BubbleInfoUGUI::m_Text);
        f.field("m_TextAndIcons", &BubbleInfoUGUI::m_TextAndIcons);
    });
    r.add<CapScreen>("CapScreen");
    r.add<iOSTracking>("iOSTracking");
    r.add<StoreView>("StoreView");
    r.add<StoreNotice>("StoreNotice");
    // Made by the ad service in code; registered so automation names it.
    r.add<CVVideoAds>("CVVideoAds");
}

}  // namespace game
