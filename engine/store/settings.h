#pragma once
// Settings: the persistent key-value store (ints, floats and text under text keys), one SQLite file
// in the user data folder. Every write is committed and synced before it returns (inside a Batch:
// when the batch commits), so a crash or a restart never loses it; a write costs a few disk syncs
// (milliseconds), a read a cached statement (microseconds). Not thread-safe: use it from the main
// thread.
#include <cstdint>
#include <filesystem>
#include <functional>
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
    /// reason (what and where) is then in *error, or in the log when no `error` is given.
    static std::unique_ptr<Settings> open(const std::filesystem::path& folder, std::string* error = nullptr);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    enum class Kind { Int, Float, String };

    // Reads. A key that is absent, or holds another kind, answers the default.
    [[nodiscard]] int getInt(std::string_view key, int defaultValue) const;
    [[nodiscard]] float getFloat(std::string_view key, float defaultValue) const;
    [[nodiscard]] std::string getString(std::string_view key, std::string_view defaultValue) const;

    // Writes replace whatever the key held, of any kind, and answer whether the value is on disk.
    // A write that fails (disk full, locked by another process, read-only) logs one error line and
    // answers false; the value is kept in memory, so reads answer it, and every later write first
    // retries the values still unsaved (so does closing the store). writeError() says why.
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);

    /// Why the last write failed ("database is locked"), or empty once every value is saved.
    [[nodiscard]] const std::string& writeError() const { return writeError_; }
    /// Values kept in memory only, waiting for a write that succeeds.
    [[nodiscard]] std::size_t unsavedCount() const { return unsaved_.size(); }
    /// Called with the reason when a write fails while every earlier value was saved: once for each
    /// stretch of failures, however many writes fail in it. One listener; an empty function clears it.
    void setWriteFailureListener(std::function<void(const std::string& reason)> listener) {
        failureListener_ = std::move(listener);
    }

    /// Groups the writes made while it lives into one transaction, so N writes cost one commit (a
    /// few disk syncs) instead of N: 10,000 keys take milliseconds, not tens of seconds. Reads see
    /// the values at once. Inside a batch a write answers true once the transaction holds it;
    /// commit() (or the destructor) answers whether they are all on disk. A failure is reported as
    /// a failed write is (one error line, writeError(), the listener) and the values are kept in
    /// memory and retried with the next write; once a write in the batch failed, the rest wait in
    /// memory without trying (they would wait for the same lock). A batch opened while another is
    /// open on the same store joins it. Keep it shorter-lived than the store.
    class Batch {
    public:
        explicit Batch(Settings& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        /// Ends the batch: true when every value written in it is on disk. Later calls answer the same.
        bool commit();

    private:
        Settings& store_;
        bool owner_ = false;
        bool done_ = false;
        bool saved_ = true;
    };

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
    /// A value as written: the member of its kind holds it (a NaN float is kept as NaN).
    struct Value {
        Kind kind = Kind::Int;
        std::int64_t i = 0;
        double f = 0;
        std::string s;
    };
    Settings() = default;
    /// Steps the cached select for `key`: the statement on its row, or null when the key is absent
    /// (or the read failed, which is logged). The caller resets it when done with the row.
    [[nodiscard]] sqlite3_stmt* find(std::string_view key) const;
    /// The unsaved value of `key`, or null.
    [[nodiscard]] const Value* unsaved(std::string_view key) const;
    /// Writes one row; false with the reason on failure.
    bool writeRow(std::string_view key, const Value& v, std::string& reason);
    /// Retries the unsaved values, oldest first, and stops at the first that fails.
    bool saveUnsaved(std::string& reason);
    bool write(std::string_view key, Value v);
    /// Keeps `v` in memory as unsaved, replacing an older unsaved value of the key.
    void keepUnsaved(std::string_view key, Value v);
    /// A write failed for `reason`: remembered, logged, and told to the listener once per stretch.
    void reportFailure(std::string_view key, const std::string& reason, bool wasSaving);
    /// The open transaction was lost: what it held goes back to memory, ahead of newer unsaved values.
    void returnBatchedToMemory();
    bool beginBatch();
    bool endBatch();

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    sqlite3* db_ = nullptr;
    // Prepared once at open; reset after each use.
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    std::uint64_t revision_ = 0;
    // Values whose write failed, in the order they were made; a later write of the key replaces one.
    std::vector<std::pair<std::string, Value>> unsaved_;
    // While a batch is open: the values its transaction holds (given back to memory if it fails),
    // and whether a write in it has failed.
    bool batching_ = false;
    bool batchFailed_ = false;
    std::vector<std::pair<std::string, Value>> batched_;
    std::string writeError_;
    std::function<void(const std::string&)> failureListener_;
};

class Host;

// The store in use is kept by the host (engine/core/host.h): the program sets its own on its host
// at start-up, before the engine exists; a test sets one on its engine's host. A new host has none.

/// The store the game uses: the current engine's host's. Aborts with a log line saying so when none
/// is set (or no engine runs).
Settings& settings();
/// The current engine's host's store, or null (also when no engine runs).
Settings* trySettings();
/// Makes `s` the store of the current engine's host (not owned; null clears it). With no engine
/// running it logs an error line and sets nothing.
void setCurrentSettings(Settings* s);
/// The store `host` uses, or null.
Settings* trySettings(const Host& host);
/// Makes `s` the store `host` uses (not owned, and it must outlive its use; null clears it).
void setSettings(Host& host, Settings* s);

}  // namespace engine
