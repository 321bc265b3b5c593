#include "game/services/bubble_info_ugui.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tween.h"
#include "game/game_state.h"

namespace game {

engine::Ref<BubbleInfoUGUI>& BubbleInfoUGUI::Instance() { return gameState().toast; }
bool& BubbleInfoUGUI::bInit() { return gameState().toastInit; }

namespace {

/// Puts a toast element back at its start: the anchored position for a UI element.
void resetPosition(engine::SceneObject& o) {
    if (auto* rt = o.getComponent<engine::ui::RectTransform>())
        rt->anchoredPosition = {0.f, 0.f};
    else
        o.transform().setLocalPosition({0.f, 0.f, 0.f});
}

/// Rises from the start and fades out: the move on real time (so it plays while paused).
void riseAndFade(engine::SceneObject& o, float seconds) {
    engine::ui::Tween::moveLocal(o, {0.f, BubbleInfoUGUI::kRise, 0.f}, seconds, engine::ui::Ease::InCubic, true);
    engine::ui::Tween::fade(o, 0.f, seconds);
}

}  // namespace

void BubbleInfoUGUI::s_ShowText(const std::string& str) {
    if (BubbleInfoUGUI* b = Instance().get()) b->ShowText(str);
}

void BubbleInfoUGUI::ShowText(const std::string& str) {
    engine::ui::Text* text = m_Text.get();
    if (!text) return;
    engine::SceneObject& o = text->object();
    resetPosition(o);
    o.setActive(true);
    // Cancels a pending hide, of this text and of an icon toast alike.
    stopAllRoutines();
    text->text = str;
    text->color.a = 1.f;
    engine::events().emit("toast", {{"text", str}});
    riseAndFade(o, kTextSeconds);
    startRoutine(hideAfter(engine::Ref<engine::SceneObject>(&o), kTextSeconds));
}

void BubbleInfoUGUI::ShowTextAndIcon(const std::vector<int>& coins) {
    const std::size_t n = std::min(coins.size(), m_TextAndIcons.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (coins[i] < 1) continue;
        engine::SceneObject* entry = m_TextAndIcons[i].get();
        if (!entry) return;
        resetPosition(*entry);
        entry->setActive(true);
        if (auto* group = entry->getComponent<engine::ui::CanvasGroup>()) group->alpha = 1.f;
        if (auto* label = entry->getComponentInChildren<engine::ui::Text>()) label->text = "+" + std::to_string(coins[i]);
        riseAndFade(*entry, kIconSeconds);
        startRoutine(hideAfter(engine::Ref<engine::SceneObject>(entry), kIconSeconds));
        return;
    }
}

void BubbleInfoUGUI::onCreate() {
    if (bInit()) return;  // a later toast component stays inert
    Instance() = this;
    bInit() = true;
    engine::world().keepAcrossLoads(&object());
}

void BubbleInfoUGUI::onDestroy() {
    if (Instance().get() == this) Instance() = nullptr;
}

engine::Routine BubbleInfoUGUI::hideAfter(engine::Ref<engine::SceneObject> target, float seconds) {
    // Real time, so the toast goes away on time while the game is paused.
    const double end = engine::time().realtimeSinceStartup + seconds + kHideSlack;
    while (engine::time().realtimeSinceStartup < end) co_await engine::nextFrame();
    if (engine::SceneObject* o = target.get()) o->setActive(false);
}

}  // namespace game
