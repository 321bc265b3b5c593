#pragma once
// StoreView: opens the app store from the game, the app's own page (rate) or the maker's developer
// page (more games), through the engine's URL opener. A component on an object "#StoreView" made on
// first use and kept across scene loads.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class StoreView : public engine::Component {
public:
    /// For a store view that reports its closing; this platform never raises it.
    using dismissViewCallback = std::function<void()>;

    /// Opens "market://details?id=" + CorvaneGlobals::BundleId, within this frame. On a desktop,
    /// which has no store app for that address, it opens the store's web page of the game
    /// (CorvaneGlobals::APP_URL) instead, and says so in a toast when nothing could open it.
    static void RateGame();
    /// Opens "market://developer?id=" + the maker's developer id, within this frame; on a desktop
    /// the store's web page of the developer (kDeveloperPage + the id), as RateGame does.
    static void MoreGame();
    /// Accepted and ignored.
    static void RegisterCallBack(dismissViewCallback callback);

    /// The maker's developer account id on the store.
    static constexpr const char* kDeveloperId = "Corvane+Interactive";
    /// The store's web page of a developer, before the id.
    static constexpr const char* kDeveloperPage = "https://store.example.com/store/apps/developer?id=";

    void onDestroy() override;

    /// The live StoreView, or null (tests).
    [[nodiscard]] static StoreView* live() { return Instance().get(); }

private:
    static StoreView* GetInstance();
    engine::Routine _RateGame();
    engine::Routine _MoreGame();

    static engine::Ref<StoreView>& Instance();
};

}  // namespace game
