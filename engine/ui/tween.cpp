/*
 * Runs timed changes of position and opacity. The static calls on the handle find the current UI
 * system's list and add an entry, which holds the start value, the target and the elapsed time.
 * Each advance moves the entries on, writes the eased value into the object's components and drops
 * those that have ended, then runs their completions. A handle holds just an id, so its later
 * calls look the entry up again and do nothing if it has gone.
 */
#include "engine/ui/tween.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

// Progress outside 0..1 is clamped, so the result stays in 0..1 too. InOutCubic joins two cubic
// halves at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
float ease(Ease e, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            // InCubic mirrored, fast at first: t = 0.5 gives 1 - 0.125 = 0.875.
            const float u = 1.f - t;
            return 1.f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.f * t * t * t;
            const float u = -2.f * t + 2.f;
            return 1.f - u * u * u / 2.f;
        }
    }
    return t;
}

namespace {
Tweens* tweens() {
    UiSystem* ui = UiSystem::current();
    return ui ? &ui->tweens() : nullptr;
}
}  // namespace

// With no UI system nothing would advance the tween, so a local list takes it with zero seconds
// and a single advance puts the object at its target. The handle returned then has id 0 and reads
// as not running.
Tween Tween::moveLocal(SceneObject& object, glm::vec3 target, float seconds, Ease e, bool realTime) {
    if (Tweens* t = tweens()) return t->add(object, Tweens::Kind::Move, target, seconds, e, realTime);
    logError("tween: no UI system is running; '" + object.path() + "' jumps to its target");
    Tweens none;
    (void)none.add(object, Tweens::Kind::Move, target, 0.f, e, realTime);
    none.advance(0.f, 0.f);
    return {};
}

Tween Tween::fade(SceneObject& object, float targetAlpha, float seconds, bool realTime) {
    // Opacity travels in x so that fades and moves share one entry type.
    const glm::vec3 target{targetAlpha, 0.f, 0.f};
    if (Tweens* t = tweens()) return t->add(object, Tweens::Kind::Fade, target, seconds, Ease::Linear, realTime);
    logError("tween: no UI system is running; '" + object.path() + "' jumps to its target");
    Tweens none;
    (void)none.add(object, Tweens::Kind::Fade, target, 0.f, Ease::Linear, realTime);
    none.advance(0.f, 0.f);
    return {};
}

void Tween::cancelAll(const SceneObject& object) {
    if (Tweens* t = tweens()) t->cancelAll(object);
}

bool Tween::running() const {
    const Tweens* t = tweens();
    return id_ != 0 && t && t->running(id_);
}

// Ids start at 1, so a default handle with id 0 matches no entry.
void Tween::cancel() {
    if (Tweens* t = tweens()) t->cancel(id_);
}

// Replaces a callback set earlier. If the tween has already ended, the callback is dropped without
// being called.
const Tween& Tween::onComplete(std::function<void()> callback) const {
    if (Tweens* t = tweens()) t->setOnComplete(id_, std::move(callback));
    return *this;
}

// A replaced tween loses its callback uncalled. The new one starts from the value the object has
// now, so taking over halfway causes no jump. Zero or negative seconds finish at the next advance.
Tween Tweens::add(SceneObject& object, Kind kind, glm::vec3 target, float seconds, Ease e, bool realTime) {
    std::erase_if(entries_, [&](const Entry& x) { return x.kind == kind && x.object.get() == &object; });
    const std::uint32_t id = nextId_++;
    entries_.push_back(Entry{id, Ref<SceneObject>(&object), kind, e, realTime, current(object, kind), target, 0.0,
                             std::max(0.0, static_cast<double>(seconds)), {}});
    return Tween(id);
}

// Compacts the list in place: `kept` counts the survivors, which move down over ended entries.
// With three entries and the middle one ending, the third moves to slot 1 and one slot is trimmed.
void Tweens::advance(float gameSeconds, float realSeconds) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        SceneObject* o = e.object.get();
        if (!o) continue;  // its object was destroyed: the tween goes with it
        e.elapsed += e.realTime ? realSeconds : gameSeconds;
        float t = e.seconds > 0 ? static_cast<float>(e.elapsed / e.seconds) : 1.f;
        // Snaps rounding error at the end, so the last step writes the target and doesn't need
        // another frame.
        if (t > 1.f - 1e-6f) t = 1.f;
        apply(*o, e.kind, e.from + (e.to - e.from) * ease(e.ease, t));
        if (t >= 1.f) {
            // Moved out before its entry is erased, because the callback runs later.
            if (e.done) finished_.push_back(std::move(e.done));
            continue;
        }
        if (kept != i) entries_[kept] = std::move(e);
        ++kept;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    // Completions run after the sweep: they may start new tweens.
    for (auto& f : finished_) f();
    finished_.clear();
}

// The entry of a destroyed object stays listed until the next advance, hence the check on the
// object as well.
bool Tweens::running(std::uint32_t id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id && e.object; });
}

void Tweens::cancel(std::uint32_t id) {
    std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
}

void Tweens::cancelAll(const SceneObject& object) {
    std::erase_if(entries_, [&](const Entry& e) { return e.object.get() == &object; });
}

void Tweens::setOnComplete(std::uint32_t id, std::function<void()> callback) {
    for (auto& e : entries_)
        if (e.id == id) e.done = std::move(callback);
}

// Must look at components in the same order as apply, or a tween would start from one value and
// write another. With both an Image and a Text, the Image's alpha is the start for both.
glm::vec3 Tweens::current(SceneObject& o, Kind kind) {
    if (kind == Kind::Move) {
        if (const auto* rt = o.getComponent<RectTransform>()) return {rt->anchoredPosition, 0.f};
        return o.transform().localPosition();
    }
    if (const auto* g = o.getComponent<CanvasGroup>()) return {g->alpha, 0.f, 0.f};
    if (const auto* im = o.getComponent<Image>()) return {im->color.a, 0.f, 0.f};
    if (const auto* tx = o.getComponent<Text>()) return {tx->color.a, 0.f, 0.f};
    return {1.f, 0.f, 0.f};
}

// A CanvasGroup takes the fade alone, leaving the colours of the Image and Text as they are.
// Without one, both colours get the value.
void Tweens::apply(SceneObject& o, Kind kind, glm::vec3 v) {
    if (kind == Kind::Move) {
        if (auto* rt = o.getComponent<RectTransform>())
            rt->anchoredPosition = {v.x, v.y};
        else
            o.transform().setLocalPosition(v);
        return;
    }
    if (auto* g = o.getComponent<CanvasGroup>()) {
        g->alpha = v.x;
        return;
    }
    if (auto* im = o.getComponent<Image>()) im->color.a = v.x;
    if (auto* tx = o.getComponent<Text>()) tx->color.a = v.x;
}

}  // namespace engine::ui
