#include "game/services/ios_tracking.h"

namespace game {

engine::Ref<iOSTracking> iOSTracking::instance;

void iOSTracking::onCreate() {}
void iOSTracking::SetResult(const std::string& result) { m_result = result; }

}  // namespace game
