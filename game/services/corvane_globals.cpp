#include "game/services/corvane_globals.h"

namespace game {

std::string CorvaneGlobals::version = "1.0";
std::string CorvaneGlobals::APPLE_ID;
std::string CorvaneGlobals::BundleId;
std::string CorvaneGlobals::taptapId;
std::string CorvaneGlobals::CONSTANTS;
std::string CorvaneGlobals::APP_URL;

std::string CorvaneGlobals::GameTitle() { return "Tovren"; }
const std::string& CorvaneGlobals::AD_SERVER() { return CONSTANTS; }
void CorvaneGlobals::InitLine(const std::string&, const std::string&, int) {}
std::string CorvaneGlobals::Base64ToString(const std::string&) { return {}; }
std::string CorvaneGlobals::StringToBase64(const std::string&) { return {}; }
std::string CorvaneGlobals::GetLocalDataPath() { return {}; }
bool CorvaneGlobals::isIPad() { return false; }
bool CorvaneGlobals::isiPhone8() { return false; }

}  // namespace game
