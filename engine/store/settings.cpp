/*
 * Keeps settings as rows of a kind name and a value in a SQLite file, with a list in memory for
 * values that could not be written. A read looks in that list first and then steps one cached
 * select. A write first retries the list, then upserts its own row, and on failure joins the list
 * itself. A batch puts many upserts in one transaction and remembers what it holds, so a failed
 * commit can hand the values back to memory. The last functions find the store in use through the
 * host of the current engine.
 */
#include "engine/store/settings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/host.h"
#include "engine/core/log.h"
#include "engine/core/user_files.h"
#include "engine/store/store_file.h"

namespace engine {

namespace {

/// The store a host's game uses (not owned), kept in the host's state slots.
struct StoreInUse {
    Settings* store = nullptr;
};

Settings* currentStore() {
    Engine* e = Engine::tryCurrent();
    return e ? trySettings(e->host()) : nullptr;
}

// These names are stored in the database and read back by kindFromName, so the two must change
// together. A row whose name is no longer known still exists as a key, but the getters answer
// their default for it.
const char* kindName(Settings::Kind k) {
    switch (k) {
        case Settings::Kind::Int: return "int";
        case Settings::Kind::Float: return "float";
        case Settings::Kind::String: return "string";
    }
    return "";
}

std::optional<Settings::Kind> kindFromName(std::string_view name) {
    if (name == "int") return Settings::Kind::Int;
    if (name == "float") return Settings::Kind::Float;
    if (name == "string") return Settings::Kind::String;
    return std::nullopt;
}

// An empty string_view may carry a null pointer, which SQLite would store as NULL instead of ''.
void bindText(sqlite3_stmt* s, int index, std::string_view text) {
    // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the text must stay alive
    // until the statement has been stepped and its bindings cleared.
    sqlite3_bind_text(s, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string_view columnText(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    // The text is fetched before its byte count, because fetching it may convert the value and
    // change the count. The view points into SQLite's memory and dies when the statement is
    // stepped or reset.
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string_view();
}

std::optional<Settings::Kind> rowKind(sqlite3_stmt* s) { return kindFromName(columnText(s, 0)); }

// Resets a cached statement when the caller is done with its row, so its read lock is released.
struct ResetOnExit {
    sqlite3_stmt* s;
    ~ResetOnExit() {
        // Null when find() had no row; it has then reset the statement itself.
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
};

}  // namespace

std::unique_ptr<Settings> Settings::open(const std::filesystem::path& folder, std::string* error) {
    // The reason goes to the caller when it asks for it (it reports it once, in its own words), else
    // to the log.
    auto fail = [&](std::string message) -> std::unique_ptr<Settings> {
        if (error) *error = std::move(message);
        else logError(message);
        return nullptr;
    };
    // With an error code the call reports failure instead of throwing, and a folder that already
    // exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("store: cannot create the settings folder " + folder.string() + ": " + ec.message());

    const std::filesystem::path file = folder / "settings.db";
    store::Connection c = store::openConnection(file);
    std::filesystem::path moved;
    if (c.state == store::OpenState::Damaged) {
        std::string moveError;
        moved = store::moveAside(file, &moveError);
        if (moved.empty()) {
            return fail("store: the settings file " + file.string() + " is damaged (" + c.reason +
                        ") and could not be moved aside: " + moveError);
        }
        logError("store: the settings file " + file.string() + " is damaged (" + c.reason + "); moved it to " +
                 moved.string() + " and started a fresh store");
        // Tried once more only: if the fresh file does not open either, the check below gives up
        // with the reason.
        c = store::openConnection(file);
    }
    if (c.state != store::OpenState::Ok) {
        return fail("store: cannot open the settings file " + file.string() + ": " + c.reason);
    }

    std::unique_ptr<Settings> s(new Settings());
    s->file_ = file;
    s->movedAside_ = std::move(moved);
    // From here the object owns the connection and its three statements, and its destructor
    // releases them.
    s->db_ = c.db;
    s->select_ = c.select;
    s->upsert_ = c.upsert;
    s->keys_ = c.keys;
    return s;
}

Settings::~Settings() {
    // The open batch ends first: if its commit fails, its values return to unsaved_ and get one
    // more try below, each in its own transaction.
    if (batching_) endBatch();
    if (!unsaved_.empty()) {
        std::string reason;
        if (!saveUnsaved(reason))
            logError("store: " + std::to_string(unsaved_.size()) + " values could not be saved to " + file_.string() +
                     " before closing it: " + reason);
    }
    // Statements go before the connection, since sqlite3_close refuses to close while any is left.
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(keys_);
    sqlite3_close(db_);
}

const Settings::Value* Settings::unsaved(std::string_view key) const {
    for (const auto& [k, v] : unsaved_)
        if (k == key) return &v;
    return nullptr;
}

// The one cached select serves every lookup, so a row must be released before the next call. A
// failed read returns null like an absent key, so callers fall back to their default.
sqlite3_stmt* Settings::find(std::string_view key) const {
    bindText(select_, 1, key);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) return select_;
    if (rc != SQLITE_DONE) {
        logError("store: cannot read '" + std::string(key) + "' from " + file_.string() + ": " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return nullptr;
}

int Settings::getInt(std::string_view key, int defaultValue) const {
    // An unsaved value is newer than the row in the file, so it decides alone: if it has another
    // kind, the answer is the default even when the file still holds an int.
    if (const Value* v = unsaved(key)) return v->kind == Kind::Int ? static_cast<int>(v->i) : defaultValue;
    ResetOnExit row{find(key)};
    if (!row.s || rowKind(row.s) != Kind::Int || sqlite3_column_type(row.s, 1) != SQLITE_INTEGER) return defaultValue;
    const sqlite3_int64 v = sqlite3_column_int64(row.s, 1);
    // The column is 64 bits wide. A stored 3000000000 does not fit a 32-bit int and gives the
    // default rather than a wrapped number.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(v);
}

float Settings::getFloat(std::string_view key, float defaultValue) const {
    if (const Value* v = unsaved(key)) return v->kind == Kind::Float ? static_cast<float>(v->f) : defaultValue;
    ResetOnExit row{find(key)};
    if (!row.s || rowKind(row.s) != Kind::Float) return defaultValue;
    switch (sqlite3_column_type(row.s, 1)) {
        case SQLITE_FLOAT: return static_cast<float>(sqlite3_column_double(row.s, 1));
        case SQLITE_NULL: return std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
        default: return defaultValue;
    }
}

std::string Settings::getString(std::string_view key, std::string_view defaultValue) const {
    if (const Value* v = unsaved(key)) return v->kind == Kind::String ? v->s : std::string(defaultValue);
    ResetOnExit row{find(key)};
    if (!row.s || rowKind(row.s) != Kind::String || sqlite3_column_type(row.s, 1) != SQLITE_TEXT) {
        return std::string(defaultValue);
    }
    // The copy is made before row's destructor resets the statement and ends the view's life.
    return std::string(columnText(row.s, 1));
}

bool Settings::hasKey(std::string_view key) const {
    if (unsaved(key)) return true;
    ResetOnExit row{find(key)};
    return row.s != nullptr;
}

std::optional<Settings::Kind> Settings::kindOf(std::string_view key) const {
    if (const Value* v = unsaved(key)) return v->kind;
    ResetOnExit row{find(key)};
    if (!row.s) return std::nullopt;
    // Empty also for a row with an unknown kind name, although hasKey answers true for it.
    return rowKind(row.s);
}

std::vector<std::string> Settings::keys() const {
    std::vector<std::string> out;
    ResetOnExit guard{keys_};
    int rc;
    while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) out.emplace_back(columnText(keys_, 0));
    // After a read error the keys gathered so far are still returned, together with the unsaved
    // ones.
    if (rc != SQLITE_DONE) logError("store: cannot list the keys of " + file_.string() + ": " + sqlite3_errmsg(db_));
    for (const auto& u : unsaved_)
        if (std::find(out.begin(), out.end(), u.first) == out.end()) out.push_back(u.first);
    std::sort(out.begin(), out.end());
    return out;
}

bool Settings::writeRow(std::string_view key, const Value& v, std::string& reason) {
    // Clears the bindings on every way out, so no pointer into key or v outlives this call.
    ResetOnExit guard{upsert_};
    bindText(upsert_, 1, key);
    sqlite3_bind_text(upsert_, 2, kindName(v.kind), -1, SQLITE_STATIC);
    switch (v.kind) {
        case Kind::Int: sqlite3_bind_int64(upsert_, 3, v.i); break;
        case Kind::Float:
            if (std::isnan(v.f)) sqlite3_bind_null(upsert_, 3);
            else sqlite3_bind_double(upsert_, 3, v.f);
            break;
        case Kind::String: bindText(upsert_, 3, v.s); break;
    }
    // Autocommit with synchronous=FULL: when the step is done the row is on disk.
    if (sqlite3_step(upsert_) == SQLITE_DONE) return true;
    reason = sqlite3_errmsg(db_);
    return false;
}

bool Settings::saveUnsaved(std::string& reason) {
    while (!unsaved_.empty()) {
        // A value that fails stays at the front, so the order is kept; those before it have
        // already left the list.
        if (!writeRow(unsaved_.front().first, unsaved_.front().second, reason)) return false;
        // In a batch the row is only in the transaction yet: it comes back to memory if that fails.
        if (batching_) batched_.push_back(std::move(unsaved_.front()));
        unsaved_.erase(unsaved_.begin());
    }
    return true;
}

void Settings::keepUnsaved(std::string_view key, Value v) {
    auto same = [&](const auto& u) { return u.first == key; };
    if (auto it = std::find_if(unsaved_.begin(), unsaved_.end(), same); it != unsaved_.end()) {
        // The key keeps its old place, so unsaved_ holds at most one entry for each key.
        it->second = std::move(v);
    } else {
        unsaved_.emplace_back(std::string(key), std::move(v));
    }
}

void Settings::reportFailure(std::string_view what, const std::string& reason, bool wasSaving) {
    writeError_ = reason;
    logError("store: cannot save " + std::string(what) + " to " + file_.string() + ": " + reason +
             " (kept in memory; retried with the next write)");
    // Callers read wasSaving before writeError_ changes. With three failing writes in a row only
    // the first finds it empty, so the listener hears once.
    if (wasSaving && failureListener_) {
        const auto listener = failureListener_;  // it may replace itself
        listener(reason);
    }
}

void Settings::returnBatchedToMemory() {
    // Oldest first, as unsaved_ keeps them; of two values of one key the newer stays.
    std::vector<std::pair<std::string, Value>> merged;
    merged.reserve(batched_.size() + unsaved_.size());
    std::set<std::string, std::less<>> seen;
    // Walks from newest to oldest, so the first sight of a key is its latest value. With a=1, b=2
    // in the batch and a=3 unsaved, merged becomes a=3, b=2, and reversing gives b=2, a=3.
    for (auto it = unsaved_.rbegin(); it != unsaved_.rend(); ++it)
        if (seen.insert(it->first).second) merged.push_back(std::move(*it));
    for (auto it = batched_.rbegin(); it != batched_.rend(); ++it)
        if (seen.insert(it->first).second) merged.push_back(std::move(*it));
    std::reverse(merged.begin(), merged.end());
    unsaved_ = std::move(merged);
    batched_.clear();
}

bool Settings::write(std::string_view key, Value v) {
    ++revision_;
    const bool wasSaving = writeError_.empty();
    if (batching_ && batchFailed_) {
        keepUnsaved(key, std::move(v));
        return false;
    }
    std::string reason;
    // Earlier values first; when they still fail, this one would fail the same way (a lock is
    // waited for once, not twice).
    const bool saved = saveUnsaved(reason) && writeRow(key, v, reason);
    if (saved) {
        // Success means saveUnsaved emptied the list too, so no failure is left to report.
        writeError_.clear();
        if (batching_)
            batched_.emplace_back(std::string(key), std::move(v));
        else
            userFilesWritten();
        return true;
    }
    if (batching_) {
        batchFailed_ = true;
        // Some failures (a full disk, an I/O error) make SQLite roll the transaction back itself.
        if (sqlite3_get_autocommit(db_)) returnBatchedToMemory();
    }
    // v is still whole here: writeRow only reads it, and it is moved into batched_ only after
    // success.
    keepUnsaved(key, std::move(v));
    reportFailure("'" + std::string(key) + "'", reason, wasSaving);
    return false;
}

bool Settings::beginBatch() {
    if (batching_) return false;
    // A plain BEGIN takes no write lock yet, so a lock held by another process shows at the first
    // write or at the commit, not here.
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logError("store: cannot group writes to " + file_.string() + " (" + sqlite3_errmsg(db_) +
                 "); each is saved by itself");
        return false;
    }
    batching_ = true;
    batchFailed_ = false;
    return true;
}

bool Settings::endBatch() {
    batching_ = false;
    // Autocommit is back on if SQLite already rolled the transaction back; write() has then
    // returned the values to memory and there is nothing to commit.
    if (!sqlite3_get_autocommit(db_)) {
        const bool wasSaving = writeError_.empty();
        // Runs even after a failed write, to save the rows taken before it. The result is still
        // false, because the failed value waits in unsaved_.
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            batched_.clear();
            userFilesWritten();
        } else {
            // Copied before the rollback, which would replace the connection's message.
            const std::string reason = sqlite3_errmsg(db_);
            // A commit refused by a lock leaves the transaction open; without the rollback later
            // writes would land in it and not reach the disk.
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            const std::size_t held = batched_.size();
            returnBatchedToMemory();
            reportFailure(std::to_string(held) + " values written together", reason, wasSaving);
        }
    }
    batched_.clear();
    return unsaved_.empty();
}

// owner_ is false when another batch is open or BEGIN failed; this batch then has no transaction
// to end.
Settings::Batch::Batch(Settings& store) : store_(store), owner_(store.beginBatch()) {}

Settings::Batch::~Batch() { commit(); }

bool Settings::Batch::commit() {
    if (!done_) {
        done_ = true;
        // A batch that owns nothing answers from the latest write error. If it joined another, the
        // commit is still up to the outer one.
        saved_ = owner_ ? store_.endBatch() : store_.writeError().empty();
    }
    return saved_;
}

bool Settings::setInt(std::string_view key, int value) {
    Value v;
    v.kind = Kind::Int;
    v.i = value;
    return write(key, std::move(v));
}

bool Settings::setFloat(std::string_view key, float value) {
    Value v;
    v.kind = Kind::Float;
    // Widening to double is exact, so getFloat's cast back gives the same float.
    v.f = value;
    return write(key, std::move(v));
}

bool Settings::setString(std::string_view key, std::string_view value) {
    Value v;
    v.kind = Kind::String;
    // An owned copy, since the value may wait in memory long after the caller's text is gone.
    v.s = std::string(value);
    return write(key, std::move(v));
}

Settings* trySettings(const Host& host) {
    const StoreInUse* in = host.findState<StoreInUse>();
    // Null both for a host with no slot and for one whose store was cleared.
    return in ? in->store : nullptr;
}

void setSettings(Host& host, Settings* s) { host.state<StoreInUse>().store = s; }

Settings& settings() {
    (void)Engine::current("engine::settings");  // the store is the engine's host's: no engine, no store
    Settings* s = currentStore();
    if (!s) {
        logError("store: no settings store is set; the program opens one and sets it on its host "
                 "(engine::setSettings) at start-up");
        std::abort();
    }
    return *s;
}

Settings* trySettings() { return currentStore(); }

void setCurrentSettings(Settings* s) {
    if (Engine* e = Engine::tryCurrent()) {
        setSettings(e->host(), s);
    } else if (s) {
        // Reached only for a real store: clearing with no engine running is silently accepted, as
        // there is nothing to clear.
        logError(noEngineRunning("engine::setCurrentSettings") + " (or set the store on the host: engine::setSettings)");
    }
}

}  // namespace engine
