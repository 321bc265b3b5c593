#pragma once
// The debug log: information and error lines to stderr, also kept in memory (the most recent
// lines) so tests and automation can read what was said. Prefix lines with the subsystem: "store: ...".
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel : std::uint8_t { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    /// Lines written since the last take (at most `capacity` are kept), oldest first.
    std::vector<LogLine> take();
    /// Every kept line, oldest first, without taking them.
    [[nodiscard]] const std::deque<LogLine>& lines() const { return lines_; }
    /// True if some kept line contains `needle`.
    [[nodiscard]] bool contains(std::string_view needle) const;
    void setEcho(bool toStderr) { echo_ = toStderr; }
    void clear() { lines_.clear(); unread_ = 0; }

    static constexpr std::size_t capacity = 4096;

private:
    std::deque<LogLine> lines_;
    std::size_t unread_ = 0;
    bool echo_ = true;
};

/// The process log (one for the whole process, engine or not).
Log& log();
inline void logInfo(std::string_view text) { log().info(text); }
inline void logError(std::string_view text) { log().error(text); }

}  // namespace engine
