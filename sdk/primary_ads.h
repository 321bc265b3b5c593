#pragma once
// The primary ads SDK: one banner view, interstitials and rewarded ads, each loaded with an ad
// request and reporting its events through Signals. Behind it runs the simulated network of
// sdk/networks.h; every event reaches the game at the platform-messages point of a later frame.
// Calls are cheap (no I/O); loads and shows take simulated time.
//
// Hold ad objects in a std::shared_ptr (std::make_shared): the network then keeps an object alive
// while its events are pending, so one dropped while it loads or shows still reports (as the
// platform's SDK does). An object owned otherwise stops reporting when it is deleted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdk/signal.h"

namespace sdk::primary {

/// What the SDK reports when initialisation has finished; the game does not read it.
struct InitializationStatus {
    bool ready = true;
};

/// Starts the SDK. `onComplete` runs once, at platform messages of a later frame.
void initialize(std::function<void(const InitializationStatus&)> onComplete);

/// Where the banner sits; Top is 0.
enum class AdPosition : std::int32_t { Top = 0, Bottom = 1 };

/// A banner size in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    /// The standard banner, 320 x 50.
    static AdSize Banner() { return {320, 50}; }
};

/// An ad request; the game sends it empty (no keywords, no extras).
struct AdRequest {
    class Builder {
    public:
        [[nodiscard]] AdRequest build() const { return {}; }
    };
};

struct EventArgs {};
struct AdFailedToLoadEventArgs {
    std::string message;
};
/// What a rewarded ad grants; the game ignores the details.
struct Reward {
    std::string type = "coins";
    double amount = 1;
};

namespace detail {
struct AdState;
}

/// A banner view at the top or bottom of the screen. Once loaded it is on screen unless hidden;
/// hide() and show() before the load decide whether it appears when it loads.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void loadAd(const AdRequest& request);
    void show();
    void hide();
    /// Takes the banner off screen and drops its pending events; the object does nothing afterwards.
    void destroy();

    Signal<BannerView&, const EventArgs&> onAdLoaded;
    Signal<BannerView&, const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    Signal<BannerView&, const EventArgs&> onAdOpening;
    Signal<BannerView&, const EventArgs&> onAdClosed;

    /// The simulated network's number for this object (as automation lists it).
    [[nodiscard]] int id() const;

private:
    friend struct detail::AdState;
    std::shared_ptr<detail::AdState> state_;
};

/// A full-screen interstitial: load, then show once (isLoaded() is false again once shown); a new
/// one is made for the next show. show() of one that is not loaded, or while another full-screen
/// advert is on screen, does nothing.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void loadAd(const AdRequest& request);
    [[nodiscard]] bool isLoaded() const;
    void show();
    void destroy();

    Signal<InterstitialAd&, const EventArgs&> onAdLoaded;
    Signal<InterstitialAd&, const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    Signal<InterstitialAd&, const EventArgs&> onAdOpening;
    Signal<InterstitialAd&, const EventArgs&> onAdClosed;

    [[nodiscard]] int id() const;

private:
    friend struct detail::AdState;
    std::shared_ptr<detail::AdState> state_;
};

/// A rewarded ad: like an interstitial, and it grants its reward (onUserEarnedReward, before
/// onAdClosed) only when the viewer watched it to the end.
class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
public:
    explicit RewardedAd(std::string adUnitId);
    ~RewardedAd();
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

    void loadAd(const AdRequest& request);
    [[nodiscard]] bool isLoaded() const;
    void show();
    void destroy();

    Signal<RewardedAd&, const EventArgs&> onAdLoaded;
    Signal<RewardedAd&, const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    Signal<RewardedAd&, const EventArgs&> onAdOpening;
    Signal<RewardedAd&, const Reward&> onUserEarnedReward;
    Signal<RewardedAd&, const EventArgs&> onAdClosed;

    [[nodiscard]] int id() const;

private:
    friend struct detail::AdState;
    std::shared_ptr<detail::AdState> state_;
};

}  // namespace sdk::primary
