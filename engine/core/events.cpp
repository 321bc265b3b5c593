/*
 * Records events, counts them by kind and tells listeners. emit counts, appends, trims the oldest
 * and then calls the listeners; take hands out what lies past the taken_ mark, so trimming must
 * shift that mark too. Subscriptions reach the listener list through a weak pointer and an id.
 */
#include "engine/core/events.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

std::string Event::text(const std::string& name) const {
    for (const auto& [k, v] : fields) {
        if (k != name) continue;
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
        // std::to_string prints six decimals, so 1.5 reads "1.500000".
        if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
        if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    }
    return {};
}

struct Events::Listeners {
    std::vector<std::pair<std::uint64_t, Listener>> list;
    // Ids only rise and are not reused, which emit relies on to tell late subscribers; 0 stays
    // free for an empty Subscription.
    std::uint64_t next = 1;
};

Events::Events() : listeners_(std::make_shared<Listeners>()) {}

Events::Subscription Events::subscribe(Listener listener) {
    const std::uint64_t id = listeners_->next++;
    listeners_->list.emplace_back(id, std::move(listener));
    return Subscription(listeners_, id);
}

void Events::Subscription::reset() {
    if (auto list = list_.lock())
        std::erase_if(list->list, [&](const auto& l) { return l.first == id_; });
    list_.reset();
}

Events::Subscription& Events::Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        // Takes the old listener out first; otherwise it would stay in the list with no
        // Subscription left to remove it.
        reset();
        list_ = std::move(o.list_);
        id_ = o.id_;
        o.list_.reset();
    }
    return *this;
}

void Events::emit(std::string kind, std::vector<std::pair<std::string, EventValue>> fields) {
    Engine* e = Engine::tryCurrent();
    // Counted before `kind` is moved into the event below.
    auto counted = std::find_if(counts_.begin(), counts_.end(), [&](const auto& c) { return c.first == kind; });
    if (counted == counts_.end()) counted = counts_.insert(counts_.end(), {kind, 0});
    ++counted->second;
    all_.push_back(Event{e ? e->clock().frameCount : 0, std::move(kind), std::move(fields)});
    if (all_.size() >= 2 * kKept) {
        // Dropped in one go, so each event is moved once on average.
        const std::size_t drop = all_.size() - kKept;
        all_.erase(all_.begin(), all_.begin() + static_cast<std::ptrdiff_t>(drop));
        // With 2048 events, 1024 are dropped: a mark of 1500 becomes 476, and one of 500 becomes
        // 0.
        taken_ = taken_ > drop ? taken_ - drop : 0;
    }
    if (listeners_->list.empty()) return;
    // Told from a copy of the event and of the list: a listener may emit, subscribe or unsubscribe.
    const Event told = all_.back();
    const auto keep = listeners_;
    // Listeners added during the telling get ids from `last` up and are passed over.
    const std::uint64_t last = keep->next;
    for (std::size_t i = 0; i < keep->list.size(); ++i) {
        if (keep->list[i].first >= last) continue;
        // Copied so that a listener ending its own subscription doesn't destroy the function being
        // run.
        const Listener fn = keep->list[i].second;
        fn(told);
    }
}

std::vector<Event> Events::take() {
    std::vector<Event> out(all_.begin() + static_cast<std::ptrdiff_t>(taken_), all_.end());
    taken_ = all_.size();
    return out;
}

std::size_t Events::count(const std::string& kind) const {
    for (const auto& [k, n] : counts_)
        if (k == kind) return n;
    return 0;
}

}  // namespace engine
