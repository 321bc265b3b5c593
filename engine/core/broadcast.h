#pragma once
// Broadcast<T>: one kind of typed event that whoever cares can listen to, through a scoped
// subscription that stops listening when it is destroyed (or reset). The publisher owns the
// Broadcast; a subscription that outlives it is harmless.
//
// Cost: publishing with nobody listening is one test; with listeners, one call each, and nothing
// is allocated (the event is passed by reference). Subscribing allocates (a slot in the list);
// a subscription ending while nothing is being told frees its slot at once.
// A listener may publish, subscribe or unsubscribe: one subscribed while an event is being told
// first hears the next, one unsubscribed hears nothing more. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class Broadcast {
    struct Slot {
        std::uint64_t id = 0;
        std::function<void(const T&)> listener;
        bool live = true;  // false once unsubscribed while being told; removed after the telling
    };
    struct Listeners {
        std::vector<Slot> slots;
        std::vector<Slot> joining;  // subscribed while an event was being told
        std::uint64_t next = 1;
        int telling = 0;
        bool holes = false;
    };

public:
    using Listener = std::function<void(const T&)>;

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& o) noexcept : list_(std::move(o.list_)), id_(o.id_) { o.list_.reset(); }
        Subscription& operator=(Subscription&& o) noexcept {
            if (this != &o) {
                reset();
                list_ = std::move(o.list_);
                id_ = o.id_;
                o.list_.reset();
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        /// Stops listening now; idempotent.
        void reset() {
            if (auto l = list_.lock()) Broadcast::drop(*l, id_);
            list_.reset();
        }
        /// Still listening to a live broadcast.
        [[nodiscard]] bool active() const { return !list_.expired(); }

    private:
        friend class Broadcast;
        Subscription(std::weak_ptr<Listeners> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}
        std::weak_ptr<Listeners> list_;
        std::uint64_t id_ = 0;
    };

    Broadcast() : listeners_(std::make_shared<Listeners>()) {}
    Broadcast(const Broadcast&) = delete;
    Broadcast& operator=(const Broadcast&) = delete;

    /// `listener` hears every event published from now on, until the subscription goes.
    [[nodiscard]] Subscription subscribe(Listener listener) {
        Listeners& l = *listeners_;
        const std::uint64_t id = l.next++;
        (l.telling > 0 ? l.joining : l.slots).push_back(Slot{id, std::move(listener)});
        return Subscription(listeners_, id);
    }

    /// Tells every listener, in the order they subscribed.
    void publish(const T& event) const {
        if (listeners_->slots.empty()) return;
        // Held for the telling: a listener may destroy the publisher.
        const std::shared_ptr<Listeners> keep = listeners_;
        Listeners& l = *keep;
        ++l.telling;
        // Slots neither move nor grow while telling (new ones wait in `joining`), so the listener
        // being called stays where it is.
        for (std::size_t i = 0; i < l.slots.size(); ++i)
            if (l.slots[i].live) l.slots[i].listener(event);
        if (--l.telling == 0) settle(l);
    }

    [[nodiscard]] std::size_t listenerCount() const {
        std::size_t n = listeners_->joining.size();
        for (const Slot& s : listeners_->slots) n += s.live ? 1 : 0;
        return n;
    }

private:
    static void drop(Listeners& l, std::uint64_t id) {
        std::erase_if(l.joining, [&](const Slot& s) { return s.id == id; });
        for (Slot& s : l.slots)
            if (s.id == id) {
                if (l.telling > 0) {
                    // Not destroyed yet: it may be the listener running now.
                    s.live = false;
                    l.holes = true;
                } else {
                    std::erase_if(l.slots, [&](const Slot& t) { return t.id == id; });
                }
                return;
            }
    }
    static void settle(Listeners& l) {
        if (l.holes) {
            std::erase_if(l.slots, [](const Slot& s) { return !s.live; });
            l.holes = false;
        }
        if (!l.joining.empty()) {
            for (Slot& s : l.joining) l.slots.push_back(std::move(s));
            l.joining.clear();
        }
    }

    std::shared_ptr<Listeners> listeners_;
};

}  // namespace engine
