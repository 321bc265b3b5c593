/*
 * Makes the one AdConf on the first Instance() call; created() only tests the pointer.
 */
#include "game/ads/ad_conf.h"

namespace game {

AdConf* AdConf::_Instance = nullptr;

AdConf& AdConf::Instance() {
    if (!_Instance) _Instance = new AdConf();
    return *_Instance;
}
bool AdConf::created() { return _Instance != nullptr; }
AdConf::AdConf() = default;

}  // namespace game
