#pragma once
// Private to sdk/: the network side of the three SDK stand-ins. Each SDK's .cpp defines its part.
#include <cstdint>
#include <memory>
#include <string>

#include "sdk/networks.h"
#include "sdk/primary_ads.h"
#include "sdk/video_ads.h"

namespace sdk {
class AdNetworks;
}

namespace sdk::primary::detail {

enum class AdKind { Banner, Interstitial, Rewarded };

/// The network's view of one primary ad object; shared by the object and its pending events.
struct AdState {
    AdKind kind = AdKind::Banner;
    std::string unit;
    int id = 0;
    void* owner = nullptr;          // the BannerView, InterstitialAd or RewardedAd; null once deleted
    const AdNetworks* net = nullptr;  // the networks it was made on; it is inert on any other
    bool loaded = false;
    bool loading = false;
    bool destroyed = false;
    bool visible = true;            // banners: shown unless hidden
    bool bottom = false;            // banners: at the bottom of the screen instead of the top
    bool used = false;              // full-screen: shown once already
    std::uint64_t ticket = 0;       // bumped by load and destroy: events of earlier loads are dropped
    std::uint64_t bannerRecord = 0; // banners: the "shown" record while on screen, else 0

    [[nodiscard]] const char* kindName() const;
    /// The owner as a shared pointer when it is held by one (keeps it alive while events wait).
    [[nodiscard]] std::shared_ptr<void> keepOwner() const;
};

}  // namespace sdk::primary::detail

namespace sdk {

struct NetworksAccess {
    // primary_ads.cpp
    static void primaryInitialize(AdNetworks& n, std::function<void(const primary::InitializationStatus&)> done);
    static std::shared_ptr<primary::detail::AdState> primaryCreate(primary::detail::AdKind kind, std::string unit,
                                                                   void* owner);
    static void primaryLoad(const std::shared_ptr<primary::detail::AdState>& st);
    static void primaryShow(const std::shared_ptr<primary::detail::AdState>& st);
    static void primarySetVisible(const std::shared_ptr<primary::detail::AdState>& st, bool visible);
    static void primaryDestroy(const std::shared_ptr<primary::detail::AdState>& st);
    static void primaryOwnerGone(primary::detail::AdState& st);
    /// The current networks if `st` was made on them, else null.
    static AdNetworks* networksOf(const primary::detail::AdState& st);
    static void updateBanner(AdNetworks& n, primary::detail::AdState& st);
    static int bannerOnScreen(const AdNetworks& n);
    /// The banner on screen, or null.
    static const primary::detail::AdState* bannerState(const AdNetworks& n);

    // video_ads.cpp
    static void videoRemoveListener(AdNetworks& n, video::Listener* l);
    static void videoLoadPlacement(AdNetworks& n, std::size_t index);
    static void videoAddListener(AdNetworks& n, video::Listener* l);
    static void videoInitialize(AdNetworks& n, const std::string& gameId);
    static bool videoIsReady(const AdNetworks& n, const std::string& placementId);
    static void videoShow(AdNetworks& n, const std::string& placementId);
    template <class F>
    static void notifyListeners(AdNetworks& n, F&& call);

    // tracking_consent.cpp
    static void consentRequest(AdNetworks& n);
    static void scheduleConsent(AdNetworks& n, double delay, std::string answer, bool remember);
    static void deliverConsent(AdNetworks& n, const std::string& answer, bool remember);
};

}  // namespace sdk
