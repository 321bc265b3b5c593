/*
 * Turns the queued input events into the state a frame queries. beginFrame clears the previous
 * frame's edges, then applies the queue in order, comparing each event with the held state to find
 * presses and releases. Held state, positions and axes carry over between frames; edges and claims
 * don't.
 */
#include "engine/core/input.h"

#include <algorithm>

namespace engine {

namespace {
// Indexed by Key value, so the order must follow the enum: Key::Num0 is 13 and finds "0". The
// assert below checks the length, not the order.
constexpr const char* kNames[] = {"up", "down", "left", "right", "w", "a", "s", "d", "space", "escape", "return",
                                  "tab", "backspace", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                  "e", "f", "p", "q", "r", "m", "n", "c", "shift", "f1", "f12"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<std::size_t>(Key::Count));
}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i)
        if (name == kNames[i]) return static_cast<Key>(i);
    // Accepted spellings only; keyName gives back "return" and "escape".
    if (name == "enter") return Key::Return;
    if (name == "esc") return Key::Escape;
    return std::nullopt;
}

// `k` must be a real key: Key::Count would index past the table.
const char* keyName(Key k) { return kNames[static_cast<std::size_t>(k)]; }

void Input::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    claimed_.fill(false);
    buttonsDown_.fill(false);
    pointerPressed_ = pointerReleased_ = false;
    for (Touch& t : touches_) t.pressed = t.released = false;
    for (const Event& e : queue_) {
        switch (e.kind) {
            case EventKind::Key: {
                const std::size_t i = e.code;
                // A repeated down for a held key gives no new edge. Down then up within one queue
                // sets both edges and leaves the key not held.
                if (e.down && !held_[i]) down_[i] = true;
                if (!e.down && held_[i]) up_[i] = true;
                held_[i] = e.down;
                break;
            }
            case EventKind::Pointer:
                pointer_ = e.position;
                // A plain move carries no button state, so it leaves the hold and the press
                // position as they were.
                if (e.hasButton) {
                    if (e.down && !pointerHeld_) {
                        pointerPressed_ = true;
                        pressPosition_ = e.position;
                    }
                    if (!e.down && pointerHeld_) pointerReleased_ = true;
                    pointerHeld_ = e.down;
                }
                break;
            case EventKind::Touch: {
                Touch& t = touches_[e.code];
                t.position = e.position;
                if (e.hasButton) {
                    if (e.down && !t.held) {
                        t.pressed = true;
                        t.pressPosition = e.position;
                    }
                    if (!e.down && t.held) t.released = true;
                    t.held = e.down;
                }
                break;
            }
            case EventKind::TouchSeen: touchSeen_ = true; break;
            case EventKind::Axis: axes_[e.code] = e.position.x; break;
            case EventKind::Button:
                if (e.down && !buttons_[e.code]) buttonsDown_[e.code] = true;
                buttons_[e.code] = e.down;
                break;
            // Keys, pointer and touches get release edges here as if let go one by one; axes and
            // buttons just go to rest, having no release edge to report.
            case EventKind::ReleaseAll:
                for (std::size_t i = 0; i < kKeys; ++i) {
                    if (held_[i]) up_[i] = true;
                    held_[i] = false;
                }
                if (pointerHeld_) pointerReleased_ = true;
                pointerHeld_ = false;
                for (Touch& t : touches_) {
                    if (t.held) t.released = true;
                    t.held = false;
                }
                axes_.fill(0.f);
                buttons_.fill(false);
                break;
        }
    }
    // Clearing keeps the vector's capacity, so later frames reuse the same storage.
    queue_.clear();
}


}  // namespace engine
