#pragma once
// Tweens: move an object to a local position, or fade its opacity, over a duration, on game time
// (stops with the time scale) or real time (runs on while the game is paused). They advance at the
// late-frame step, after the onLateFrame hooks. A tween is dropped when its object is destroyed.
//
//   Tween::moveLocal(*panel, {0, 0, 0}, 0.4f, Ease::InCubic, true).onComplete([] { ... });
//
// "Local position" is the anchored position for a UI object (one with a RectTransform; z is then
// ignored) and the Transform's local position for any other. Opacity is the CanvasGroup alpha when
// the object has one, otherwise the alpha of its Image and Text. A new tween of the same kind on an
// object replaces the running one, so two never fight over a value.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine::ui {

enum class Ease : std::uint8_t { Linear, InCubic, OutCubic, InOutCubic };

/// The eased fraction for progress `t` in 0..1.
[[nodiscard]] float ease(Ease e, float t);

/// A handle to a running tween; it reads as not running once the tween ended or was cancelled.
class Tween {
public:
    Tween() = default;

    static Tween moveLocal(SceneObject& object, glm::vec3 target, float seconds, Ease ease = Ease::Linear,
                           bool realTime = false);
    static Tween fade(SceneObject& object, float targetAlpha, float seconds, bool realTime = false);
    /// Stops every tween of this object where it stands.
    static void cancelAll(const SceneObject& object);

    [[nodiscard]] bool running() const;
    void cancel();
    /// Called once when the tween reaches its end (never when cancelled or its object is destroyed).
    const Tween& onComplete(std::function<void()> callback) const;

    [[nodiscard]] std::uint32_t id() const { return id_; }

private:
    friend class Tweens;
    explicit Tween(std::uint32_t id) : id_(id) {}
    std::uint32_t id_ = 0;
};

/// The running tweens of one UI system. Advancing visits only running tweens and does not allocate.
class Tweens {
public:
    enum class Kind : std::uint8_t { Move, Fade };

    Tween add(SceneObject& object, Kind kind, glm::vec3 target, float seconds, Ease ease, bool realTime);
    void advance(float gameSeconds, float realSeconds);
    [[nodiscard]] bool running(std::uint32_t id) const;
    void cancel(std::uint32_t id);
    void cancelAll(const SceneObject& object);
    void setOnComplete(std::uint32_t id, std::function<void()> callback);
    [[nodiscard]] std::size_t count() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::uint32_t id;
        Ref<SceneObject> object;
        Kind kind;
        Ease ease;
        bool realTime;
        glm::vec3 from;
        glm::vec3 to;
        double elapsed;
        double seconds;
        std::function<void()> done;
    };
    static glm::vec3 current(SceneObject& o, Kind kind);
    static void apply(SceneObject& o, Kind kind, glm::vec3 value);

    std::vector<Entry> entries_;
    std::vector<std::function<void()>> finished_;  // completions of one advance, run after it
    std::uint32_t nextId_ = 1;
};

}  // namespace engine::ui
