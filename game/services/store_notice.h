#pragma once
// StoreNotice: tells the player, through the toast, when progress cannot be saved right now (a
// write to the settings store failed: the game goes on with the values in memory and the store
// retries them with the next write), once for each stretch of failed writes; and, once a run, that
// a damaged store was moved aside at start-up and where the old file went. The first component
// registers, listens to the store and is kept across scene loads; later ones stay inert.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class StoreNotice : public engine::Component {
public:
    static constexpr const char* kCannotSave = "Progress cannot be saved right now";

    /// The registered component, or null.
    [[nodiscard]] static StoreNotice* registered() { return instance().get(); }
    /// The moved-aside notice for `movedTo`.
    [[nodiscard]] static std::string movedAsideText(const std::string& movedTo);

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    /// Shows `text` on the toast, waiting for a toast component when none has registered yet.
    void tell(const std::string& text);
    engine::Routine tellWhenThereIsAToast(std::string text);

    static engine::Ref<StoreNotice>& instance();
    static bool& s_toldMovedAside();
};

}  // namespace game
