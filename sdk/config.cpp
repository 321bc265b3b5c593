#include "sdk/config.h"

namespace sdk {

const char* toString(Viewer) { return "watch"; }
std::optional<Viewer> viewerFromString(std::string_view) { return std::nullopt; }
const KindConfig& NetworkConfig::kind(std::string_view) const { return defaults; }
bool applyConfigJson(std::string_view, NetworkConfig&, Script*, std::string&) { return true; }

}  // namespace sdk
