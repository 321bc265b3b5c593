// Banner: at most one primary-SDK banner at the top. Each change of the game's wish is passed to the
// SDK once, as show or hide, if a banner exists then; a banner that loads follows the wish it finds.
#include "engine/core/engine.h"
#include "game/ads/corvane_ads.h"

namespace game {

namespace primary = sdk::primary;

void CorvaneAds::AdsBannerShow(bool bShow) {
    if (bShow)
        s_ShowBannerView();
    else
        s_HideBannerView();
}

void CorvaneAds::s_ShowBannerView() {
    if (sbBarStatus()) return;
    sbBarStatus() = true;
    CorvaneAds* ads = live();
    if (ads && ads->bannerView) ads->bannerView->show();
}

void CorvaneAds::s_HideBannerView() {
    if (!sbBarStatus()) return;
    sbBarStatus() = false;
    CorvaneAds* ads = live();
    if (ads && ads->bannerView) ads->bannerView->hide();
}

void CorvaneAds::RequestBanner() {
    if (bannerView) {
        bannerView->destroy();
        bannerView.reset();
    }
    // Drawn on every request, retries included: most requests end here with no banner at all.
    if (drawPercent() > s_showAdBar()) return;

    bannerView = std::make_shared<primary::BannerView>(adBarUnitId, primary::AdSize::Banner(), m_barPostion);
    // Handlers hold a weak reference: the SDK may deliver after this service's object is gone.
    engine::Ref<CorvaneAds> self(this);
    bannerView->onAdLoaded += [self](primary::BannerView& s, const primary::EventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleOnAdLoaded(s, a);
    };
    bannerView->onAdFailedToLoad += [self](primary::BannerView& s, const primary::AdFailedToLoadEventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleOnAdFailedToLoad(s, a);
    };
    bannerView->onAdOpening += [self](primary::BannerView& s, const primary::EventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleOnAdOpened(s, a);
    };
    bannerView->onAdClosed += [self](primary::BannerView& s, const primary::EventArgs& a) {
        if (CorvaneAds* ads = self.get()) ads->HandleOnAdClosed(s, a);
    };
    bannerView->loadAd(primary::AdRequest::Builder().build());
}

void CorvaneAds::HandleOnAdLoaded(primary::BannerView&, const primary::EventArgs&) {
    barFailedCount = 0;
    isBarLoadError = false;
    updateLastLoadBarTime = true;
    // Loaded while the game wants it: left as the SDK presents it.
    if (!sbBarStatus() && bannerView) bannerView->hide();
}

void CorvaneAds::HandleOnAdFailedToLoad(primary::BannerView&, const primary::AdFailedToLoadEventArgs&) {
    isBarLoadError = true;
    updateLastLoadBarTime = true;
    ++barFailedCount;
}

void CorvaneAds::HandleOnAdOpened(primary::BannerView&, const primary::EventArgs&) {}

void CorvaneAds::HandleOnAdClosed(primary::BannerView&, const primary::EventArgs&) {}

}  // namespace game
