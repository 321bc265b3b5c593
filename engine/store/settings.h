#pragma once
// Settings: the persistent key-value store (ints, floats and text under text keys), one SQLite file
// in the user data folder. Every write is committed and synced before it returns, so a crash or a
// restart never loses it; a write costs a few disk syncs (milliseconds), a read a cached statement
// (microseconds). Not thread-safe: use it from the main thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Settings {
public:
    /// Opens or creates <folder>/settings.db (creating the folder). A damaged file (not a database,
    /// failing its integrity check, or laid out differently) is renamed aside, never deleted, to
    /// settings.db.damaged-<UTC time> (a fresh name each time); one error line says what, where and
    /// where it went, and a fresh store is started. Null only when no store can be made at all; the
    /// reason is then in *error.
    static std::unique_ptr<Settings> open(const std::filesystem::path& folder, std::string* error = nullptr);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    enum class Kind { Int, Float, String };

    // Reads. A key that is absent, or holds another kind, answers the default.
    [[nodiscard]] int getInt(std::string_view key, int defaultValue) const;
    [[nodiscard]] float getFloat(std::string_view key, float defaultValue) const;
    [[nodiscard]] std::string getString(std::string_view key, std::string_view defaultValue) const;

    // Writes replace whatever the key held, of any kind. A failed write (disk full, locked,
    // read-only) logs one error line and leaves the stored value as it was.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    /// Counts writes made through this object (failed ones too), so a reader that derives
    /// something from the whole store (a state hash) can tell when to derive it again.
    [[nodiscard]] std::uint64_t revision() const { return revision_; }

    [[nodiscard]] bool hasKey(std::string_view key) const;
    [[nodiscard]] std::optional<Kind> kindOf(std::string_view key) const;
    /// Every key, sorted bytewise.
    [[nodiscard]] std::vector<std::string> keys() const;
    /// The database file.
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    /// Where a damaged file found at open was moved to (empty when none was), so the game can tell
    /// the player.
    [[nodiscard]] const std::filesystem::path& movedAside() const { return movedAside_; }

private:
    Settings() = default;
    /// Steps the cached select for `key`: the statement on its row, or null when the key is absent
    /// (or the read failed, which is logged). The caller resets it when done with the row.
    [[nodiscard]] sqlite3_stmt* find(std::string_view key) const;
    /// The cached upsert with key and kind bound; the caller binds the value (parameter 3).
    [[nodiscard]] sqlite3_stmt* beginWrite(std::string_view key, Kind kind);
    void finishWrite(std::string_view key);

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    sqlite3* db_ = nullptr;
    // Prepared once at open; reset after each use.
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    std::uint64_t revision_ = 0;
};

/// The store the game uses; set by the program at start-up (tests set their own).
/// Aborts with a log line saying so when none is set.
Settings& settings();
/// The current store, or null.
Settings* trySettings();
/// Makes `s` the current store (not owned; null clears it).
void setCurrentSettings(Settings* s);

}  // namespace engine
