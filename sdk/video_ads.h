#pragma once
// The video ads SDK: initialised with a game id, it keeps a video ready per placement and shows
// one on request, reporting to its listeners. Behind it runs the simulated network of
// sdk/networks.h; notifications reach listeners at the platform-messages point of a later frame.
#include <string>

namespace sdk::video {

/// How a shown video ended, as the SDK reports it.
enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };
/// "Failed", "Skipped" or "Finished".
[[nodiscard]] const char* toString(ShowResult r);

/// Receives the SDK's notifications, in this slot order. A listener removes itself from the SDK
/// when it is destroyed, so the SDK never calls a dead one.
class Listener {
public:
    virtual ~Listener();
    virtual void OnVideoAdsReady(const std::string& placementId) = 0;
    virtual void OnVideoAdsDidError(const std::string& message) = 0;
    virtual void OnVideoAdsDidStart(const std::string& placementId) = 0;
    virtual void OnVideoAdsDidFinish(const std::string& placementId, ShowResult showResult) = 0;
};

/// False on a platform the SDK does not run on (configurable in the simulation).
[[nodiscard]] bool isSupported();
void addListener(Listener* listener);
/// Starts the SDK; placements begin to load. An empty or unknown game id makes every load fail.
void initialize(const std::string& gameId, bool testMode);
/// Whether the default placement has a video ready; false until initialised.
[[nodiscard]] bool isReady();
[[nodiscard]] bool isReady(const std::string& placementId);
/// Shows a placement's video. A placement without a video ready reports an error and finishes Failed.
void show(const std::string& placementId);

}  // namespace sdk::video
