/*
 * Routes log lines to the current engine's log, or to stderr alone when none runs, and keeps the
 * latest lines in memory. The unread ones are the last unread_ entries of lines_, which write and
 * take both depend on.
 */
#include "engine/core/log.h"

#include <cstdio>

#include "engine/core/engine.h"

namespace engine {

namespace {
void writeLine(LogLevel level, std::string_view text) {
    if (Engine* e = Engine::tryCurrent()) {
        e->log().write(level, text);
    } else {
        Log::toStderr(level, text);
    }
}
}  // namespace

Log& log() { return Engine::current("engine::log").log(); }
void logInfo(std::string_view text) { writeLine(LogLevel::Info, text); }
void logError(std::string_view text) { writeLine(LogLevel::Error, text); }

void Log::toStderr(LogLevel level, std::string_view text) {
    // The precision bounds the print because a string_view need not end in a null.
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "", static_cast<int>(text.size()),
                 text.data());
}

void Log::write(LogLevel level, std::string_view text) {
    if (echo_) toStderr(level, text);
    lines_.push_back(LogLine{level, std::string(text)});
    ++unread_;
    if (lines_.size() > capacity) lines_.pop_front();
    // With 4096 unread lines, one more drops the oldest and brings unread_ back from 4097 to 4096;
    // otherwise take would start before the first line.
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
