#include "engine/core/events.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

std::string Event::text(const std::string& name) const {
    for (const auto& [k, v] : fields) {
        if (k != name) continue;
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
        if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
        if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    }
    return {};
}

void Events::emit(std::string kind, std::vector<std::pair<std::string, EventValue>> fields) {
    Engine* e = Engine::tryCurrent();
    auto counted = std::find_if(counts_.begin(), counts_.end(), [&](const auto& c) { return c.first == kind; });
    if (counted == counts_.end()) counted = counts_.insert(counts_.end(), {kind, 0});
    ++counted->second;
    all_.push_back(Event{e ? e->clock().frameCount : 0, std::move(kind), std::move(fields)});
    if (all_.size() >= 2 * kKept) {
        // Dropped in one go, so each event is moved once on average.
        const std::size_t drop = all_.size() - kKept;
        all_.erase(all_.begin(), all_.begin() + static_cast<std::ptrdiff_t>(drop));
        taken_ = taken_ > drop ? taken_ - drop : 0;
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
