#include "sdk/primary_ads.h"

namespace sdk::primary {

void initialize(std::function<void(const InitializationStatus&)>) {}

BannerView::BannerView(std::string, AdSize, AdPosition) {}
BannerView::~BannerView() = default;
void BannerView::loadAd(const AdRequest&) {}
void BannerView::show() {}
void BannerView::hide() {}
void BannerView::destroy() {}
int BannerView::id() const { return 0; }

InterstitialAd::InterstitialAd(std::string) {}
InterstitialAd::~InterstitialAd() = default;
void InterstitialAd::loadAd(const AdRequest&) {}
bool InterstitialAd::isLoaded() const { return false; }
void InterstitialAd::show() {}
void InterstitialAd::destroy() {}
int InterstitialAd::id() const { return 0; }

RewardedAd::RewardedAd(std::string) {}
RewardedAd::~RewardedAd() = default;
void RewardedAd::loadAd(const AdRequest&) {}
bool RewardedAd::isLoaded() const { return false; }
void RewardedAd::show() {}
void RewardedAd::destroy() {}
int RewardedAd::id() const { return 0; }

}  // namespace sdk::primary
