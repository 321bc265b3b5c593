#include "sdk/automation.h"

namespace sdk {

std::string automationAds(const std::string&) { return "{\"ok\":false,\"error\":\"ads: not ready\"}"; }

}  // namespace sdk
