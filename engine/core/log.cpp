#include "engine/core/log.h"

#include <cstdio>

namespace engine {

Log& log() {
    static Log l;
    return l;
}

void Log::write(LogLevel level, std::string_view text) {
    if (echo_) {
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                     static_cast<int>(text.size()), text.data());
    }
    lines_.push_back(LogLine{level, std::string(text)});
    ++unread_;
    if (lines_.size() > capacity) lines_.pop_front();
    if (unread_ > lines_.size()) unread_ = lines_.size();
}

std::vector<LogLine> Log::take() {
    std::vector<LogLine> out(lines_.end() - static_cast<std::ptrdiff_t>(unread_), lines_.end());
    unread_ = 0;
    return out;
}

bool Log::contains(std::string_view needle) const {
    for (const auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace engine
