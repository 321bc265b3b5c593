#pragma once
// BubbleInfoUGUI: toasts. A short line of text shows at a fixed spot, rises 80 units and fades over
// one second of real time, and hides 1.05 s after it was shown (also while the time scale is 0). A
// new toast replaces the one showing. Game code calls the static s_ShowText; the first toast
// component created registers itself and is kept across scene loads, later ones stay inert.
// The rise runs on real time, the fade on the tween facility's default clock (game time). Every
// toast shown is also an engine event "toast" {text}, for automation.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace game {

class BubbleInfoUGUI : public engine::Component {
public:
    /// The toast line; its scene object is shown and hidden. Editor-set.
    engine::Ref<engine::ui::Text> m_Text;
    /// Coin-reward toasts, one per entry: each has a CanvasGroup and a Text among its children. Editor-set.
    std::vector<engine::Ref<engine::SceneObject>> m_TextAndIcons;

    static engine::Ref<BubbleInfoUGUI>& Instance();
    /// Set when the first component registers; never cleared.
    static bool& bInit();

    static constexpr float kRise = 80.f;
    static constexpr float kTextSeconds = 1.f;
    static constexpr float kIconSeconds = 2.f;
    static constexpr float kHideSlack = 0.05f;

    /// Shows `str` on the registered toast; dropped silently when there is none.
    static void s_ShowText(const std::string& str);
    void ShowText(const std::string& str);
    /// Shows "+count" on the first entry of m_TextAndIcons whose count is 1 or more.
    void ShowTextAndIcon(const std::vector<int>& coins);

    void onCreate() override;
    void onDestroy() override;

private:
    engine::Routine hideAfter(engine::Ref<engine::SceneObject> target, float seconds);
};

}  // namespace game
