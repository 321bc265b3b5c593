#pragma once
// Input: keys, the pointer (mouse or first touch), further touches and a game controller, as engine
// types. Backends
// (the window, automation) queue events at any time; they are applied at the platform-messages
// point of the frame, so a frame sees one consistent state. Queries are allocation-free.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class Key : std::uint8_t {
    Up, Down, Left, Right, W, A, S, D, Space, Escape, Return, Tab, Backspace,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    E, F, P, Q, R, M, N, C, LeftShift, F1, F12, Count
};

/// "up", "w", "space", "escape", "return", "1" ... ; nullopt for an unknown name.
[[nodiscard]] std::optional<Key> keyFromName(std::string_view name);
[[nodiscard]] const char* keyName(Key k);

enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton : std::uint8_t {
    A, B, X, Y, Start, Back, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Count
};

class Input {
public:
    Input() { queue_.reserve(64); }

    // Feeding (backends, automation). Pointer positions are screen pixels, origin top left.
    void queueKey(Key k, bool down) { queue_.push_back({EventKind::Key, static_cast<std::uint8_t>(k), down, {}}); }
    void queuePointer(glm::vec2 position, std::optional<bool> down) {
        queue_.push_back({EventKind::Pointer, 0, down.value_or(false), position, down.has_value()});
    }
    void queueAxis(GamepadAxis a, float value) {
        queue_.push_back({EventKind::Axis, static_cast<std::uint8_t>(a), false, {value, 0.f}});
    }
    void queueButton(GamepadButton b, bool down) {
        queue_.push_back({EventKind::Button, static_cast<std::uint8_t>(b), down, {}});
    }
    /// A finger other than the pointer's, in one of kTouchSlots slots (0 is the second finger on
    /// the screen): moved, or put down or lifted (`down` set). Pressing on screen controls while the
    /// pointer holds another is what these are for: holding the pedal and steering at once.
    void queueTouch(int slot, glm::vec2 position, std::optional<bool> down) {
        if (slot < 0 || slot >= kTouchSlots) return;
        queue_.push_back({EventKind::Touch, static_cast<std::uint8_t>(slot), down.value_or(false), position, down.has_value()});
    }
    /// Lets go of every key and button (the window lost focus): nothing stays held.
    void queueReleaseAll() { queue_.push_back({EventKind::ReleaseAll, 0, false, {}}); }

    /// Starts a frame: clears this-frame edges, applies queued events. Called by the engine.
    void beginFrame();

    /// One queued change, as backends give it. Public so a recording can keep the events a frame
    /// applied and a replay can give them back.
    enum class EventKind : std::uint8_t { Key, Pointer, Axis, Button, ReleaseAll, Touch, TouchSeen };
    struct Event {
        EventKind kind;
        std::uint8_t code;
        bool down;
        glm::vec2 position;
        bool hasButton = false;
    };
    /// What the next beginFrame will apply, in order.
    [[nodiscard]] std::span<const Event> queuedEvents() const { return queue_; }
    /// Replaces what is queued (a replay gives back a recorded frame's events). No allocation
    /// while the events fit the queue's reserve.
    void replaceQueue(std::span<const Event> events) { queue_.assign(events.begin(), events.end()); }

    // Queries, for this frame.
    [[nodiscard]] bool key(Key k) const { return held_[idx(k)]; }
    [[nodiscard]] bool keyDown(Key k) const { return down_[idx(k)]; }
    [[nodiscard]] bool keyUp(Key k) const { return up_[idx(k)]; }
    [[nodiscard]] glm::vec2 pointerPosition() const { return pointer_; }
    [[nodiscard]] bool pointerHeld() const { return pointerHeld_; }
    /// Pressed or released during this frame (a press and release in one frame gives both).
    [[nodiscard]] bool pointerPressed() const { return pointerPressed_; }
    [[nodiscard]] bool pointerReleased() const { return pointerReleased_; }
    /// Where the current (or last) press began.
    [[nodiscard]] glm::vec2 pressPosition() const { return pressPosition_; }
    /// Fingers beyond the pointer's that the input follows at once.
    static constexpr int kTouchSlots = 4;
    /// One further finger, as the pointer's queries above say of the pointer.
    struct Touch {
        glm::vec2 position{0.f}, pressPosition{0.f};
        bool held = false, pressed = false, released = false;
    };
    /// The finger in `slot` (0 .. kTouchSlots-1) this frame.
    [[nodiscard]] const Touch& touch(int slot) const { return touches_[static_cast<std::size_t>(slot)]; }
    [[nodiscard]] float axis(GamepadAxis a) const { return axes_[static_cast<std::size_t>(a)]; }
    [[nodiscard]] bool button(GamepadButton b) const { return buttons_[static_cast<std::size_t>(b)]; }
    /// Pressed during this frame.
    [[nodiscard]] bool buttonDown(GamepadButton b) const { return buttonsDown_[static_cast<std::size_t>(b)]; }

    /// A touch screen has been touched since start-up (the window says so at each finger put down).
    /// Queued like the other events, so a recording keeps it: the first finger is the pointer's, and
    /// a replay could not tell it was a finger otherwise.
    void noteTouch() { queue_.push_back({EventKind::TouchSeen, 0, false, {}}); }
    [[nodiscard]] bool touchSeen() const { return touchSeen_; }

    /// Marks a key press of this frame as taken by whoever acted on it (a panel that Escape
    /// closes), so a fallback for the same key (Escape quitting the program) leaves it alone.
    /// Cleared at the next frame's start.
    void claim(Key k) { claimed_[idx(k)] = true; }
    [[nodiscard]] bool claimed(Key k) const { return claimed_[idx(k)]; }

private:
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);

    std::vector<Event> queue_;
    std::array<bool, kKeys> held_{}, down_{}, up_{}, claimed_{};
    std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> axes_{};
    std::array<bool, static_cast<std::size_t>(GamepadButton::Count)> buttons_{}, buttonsDown_{};
    glm::vec2 pointer_{0.f}, pressPosition_{0.f};
    std::array<Touch, kTouchSlots> touches_{};
    bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false;
    bool touchSeen_ = false;
};

}  // namespace engine
