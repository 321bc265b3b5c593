#pragma once
// The debug log: information and error lines to stderr, also kept in memory (the most recent
// lines) so tests and automation can read what was said. Prefix lines with the subsystem: "store: ...".
// Each engine owns one (Engine::log()); logInfo/logError write to the current engine's, and with no
// engine running (start-up, option parsing) straight to stderr, in the same form, keeping nothing.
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
    /// Whether lines also go to stderr (on by default).
    void setEcho(bool toStderr) { echo_ = toStderr; }
    void clear() { lines_.clear(); unread_ = 0; }

    static constexpr std::size_t capacity = 4096;

    /// Writes one line to stderr as an echoing log does ("error: " before an error), keeping nothing.
    static void toStderr(LogLevel level, std::string_view text);

private:
    std::deque<LogLine> lines_;
    std::size_t unread_ = 0;
    bool echo_ = true;
};

/// The current engine's log; there must be an engine (as for Engine::current()).
Log& log();
/// A line for the current engine's log, or for stderr alone when no engine runs.
void logInfo(std::string_view text);
void logError(std::string_view text);

}  // namespace engine
