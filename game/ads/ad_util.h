#pragma once
// AdUtil: asks for an interstitial on every n-th scene switch, counting switches in the settings
// store so the count carries across runs. One store read and one write per call.
#include <string>

namespace game {

class AdUtil {
public:
    AdUtil() = delete;

    /// Adds 1 to the count under `key`; on reaching `maxCount` stores 0 and requests an interstitial
    /// `delay` real seconds ahead (paced like any other request). `maxCount` 1 or less: every call.
    static void ShowAdWhenSwitch(float delay, const std::string& key, int maxCount);
};

}  // namespace game
