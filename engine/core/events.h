#pragma once
// The event record: what happened that a test or an automation client wants to know about
// (scene loads, toasts, adverts, level failed or complete). Each event has a frame, a kind and
// a few named values. Recording is for the edges of the game, not per-frame paths.
#include <cstdint>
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
public:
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
};

}  // namespace engine
