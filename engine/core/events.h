#pragma once
// The event record: what happened that a test or an automation client wants to know about
// (scene loads, toasts, adverts, level failed or complete). Each event has a frame, a kind and
// a few named values. Recording is for the edges of the game, not per-frame paths.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using EventValue = std::variant<std::int64_t, double, bool, std::string>;

struct Event {
    std::int64_t frame = 0;
    std::string kind;
    std::vector<std::pair<std::string, EventValue>> fields;

    /// The value of field `name` as text ("" when absent), for tests.
    [[nodiscard]] std::string text(const std::string& name) const;
};

class Events {
    struct Listeners;

public:
    using Listener = std::function<void(const Event&)>;

    /// A listener's place in the record's list: it listens until this is destroyed or reset, and
    /// outliving the record is harmless.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<Listeners> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}
        Subscription(Subscription&& o) noexcept : list_(std::move(o.list_)), id_(o.id_) { o.list_.reset(); }
        Subscription& operator=(Subscription&& o) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        std::weak_ptr<Listeners> list_;
        std::uint64_t id_ = 0;
    };

    Events();
    /// `listener` hears every event emitted from now on, after it is recorded, on the thread that
    /// emits it (the main thread). A listener may emit; one subscribed while an event is being told
    /// first hears the next.
    [[nodiscard]] Subscription subscribe(Listener listener);

    /// The record keeps the latest kKept events at least (and never twice as many): a long run
    /// forgets the oldest, whether or not they were taken, so it does not grow without bound.
    static constexpr std::size_t kKept = 1024;

    void emit(std::string kind, std::vector<std::pair<std::string, EventValue>> fields = {});
    /// Events since the last take that are still kept, oldest first.
    std::vector<Event> take();
    /// The events kept, oldest first.
    [[nodiscard]] const std::vector<Event>& all() const { return all_; }
    /// Number of events of this kind recorded since the last clear, forgotten ones included.
    [[nodiscard]] std::size_t count(const std::string& kind) const;
    void clear() {
        all_.clear();
        counts_.clear();
        taken_ = 0;
    }

private:
    std::vector<Event> all_;
    std::vector<std::pair<std::string, std::size_t>> counts_;
    std::size_t taken_ = 0;
    std::shared_ptr<Listeners> listeners_;
};

}  // namespace engine
