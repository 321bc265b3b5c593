#pragma once
// Signal: an SDK event that game code subscribes to with `+=`. Handlers run in subscription order,
// on the main thread, at the platform-messages point of the frame (never inside the call that
// caused the event). Subscriptions last as long as the object that owns the signal.
#include <functional>
#include <utility>
#include <vector>

namespace sdk {

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;
    /// Adds a handler; an empty one is ignored.
    Signal& operator+=(Handler h) {
        if (h) handlers_.push_back(std::move(h));
        return *this;
    }
    [[nodiscard]] std::size_t handlerCount() const { return handlers_.size(); }
    /// Runs every handler (SDK side only). A handler added while this runs waits for the next event.
    void emit(Args... args) const {
        const std::size_t n = handlers_.size();
        for (std::size_t i = 0; i < n; ++i) handlers_[i](args...);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace sdk
