#include "sdk/networks.h"

namespace sdk {

AdNetworks* AdNetworks::current_ = nullptr;

AdNetworks::AdNetworks(NetworkConfig config) : config_(std::move(config)) { current_ = this; }
AdNetworks::~AdNetworks() {
    if (current_ == this) current_ = nullptr;
}
AdNetworks* AdNetworks::current() { return current_; }
void AdNetworks::setConfig(NetworkConfig c) { config_ = std::move(c); }
bool AdNetworks::configure(std::string_view, std::string&) { return true; }
bool AdNetworks::configureFile(const std::filesystem::path&, std::string&) { return true; }
void AdNetworks::scriptLoads(std::string_view, std::vector<bool>) {}
void AdNetworks::scriptViewers(std::vector<Viewer>) {}
bool AdNetworks::endAdvert(EndAction) { return false; }
const primary::detail::AdState* AdNetworks::bannerOnScreen() const { return nullptr; }
bool AdNetworks::answerConsent(const std::string&) { return false; }
void AdNetworks::clearRecords() {}
std::size_t AdNetworks::callCount(std::string_view, std::string_view, std::string_view) const { return 0; }
void AdNetworks::platformMessages() {}
void AdNetworks::draw() {}
bool configure(std::string_view, std::string&) { return true; }

}  // namespace sdk
