#include "engine/store/store_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <system_error>
#include <vector>

namespace engine::store {

namespace {

// Another process holding the file briefly (a second copy of the game) is waited for this long.
constexpr int kBusyTimeoutMs = 500;

// The value column has no declared type, so each value keeps the storage class it was written with.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')),"
    " value"
    ") WITHOUT ROWID";
constexpr const char* kSelect = "SELECT kind, value FROM settings WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kKeys = "SELECT key FROM settings ORDER BY key";

bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Closes everything on the way out unless the connection is handed over.
struct Opening {
    Connection c;
    ~Opening() {
        if (c.state == OpenState::Ok) return;
        sqlite3_finalize(c.select);
        sqlite3_finalize(c.upsert);
        sqlite3_finalize(c.keys);
        sqlite3_close(c.db);
        c.select = c.upsert = c.keys = nullptr;
        c.db = nullptr;
    }
    Connection fail(int rc, std::string reason = {}) {
        c.state = isDamage(rc) ? OpenState::Damaged : OpenState::Failed;
        c.reason = reason.empty() ? std::string(c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc)) : std::move(reason);
        return finish();
    }
    Connection damaged(std::string reason) {
        c.state = OpenState::Damaged;
        c.reason = std::move(reason);
        return finish();
    }
    Connection finish() {
        Connection out = c;
        if (c.state != OpenState::Ok) {
            out.db = nullptr;
            out.select = out.upsert = out.keys = nullptr;
        }
        return out;
    }
};

// Runs a query and collects the first column of each row as text.
int column0(sqlite3* db, const char* sql, std::vector<std::string>& out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        out.emplace_back(t ? t : "");
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool taken(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

}  // namespace

Connection openConnection(const std::filesystem::path& file) {
    Opening o;
    int rc = sqlite3_open_v2(file.c_str(), &o.c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return o.fail(rc);
    sqlite3_busy_timeout(o.c.db, kBusyTimeoutMs);

    // A file that is not a database at all fails here, on the first page read.
    std::vector<std::string> rows;
    rc = column0(o.c.db, "PRAGMA quick_check(1)", rows);
    if (rc != SQLITE_OK) return o.fail(rc);
    if (rows.empty() || rows[0] != "ok") {
        std::string found = rows.empty() ? "no answer" : rows[0];
        std::replace(found.begin(), found.end(), '\n', ' ');  // the report stays one log line
        return o.damaged("integrity check: " + found);
    }

    rows.clear();
    rc = column0(o.c.db, "SELECT name FROM sqlite_master", rows);
    if (rc != SQLITE_OK) return o.fail(rc);
    if (rows.empty()) {
        rc = sqlite3_exec(o.c.db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return o.fail(rc);
    } else {
        std::vector<std::string> columns;
        rc = column0(o.c.db, "SELECT name FROM pragma_table_info('settings') ORDER BY cid", columns);
        if (rc != SQLITE_OK) return o.fail(rc);
        if (columns != std::vector<std::string>{"key", "kind", "value"}) {
            return o.damaged("it holds no settings table of key, kind and value");
        }
    }

    // The default rollback journal with full syncs: a write is on disk when its statement is done.
    rc = sqlite3_exec(o.c.db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return o.fail(rc);

    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {kSelect, &o.c.select}, {kUpsert, &o.c.upsert}, {kKeys, &o.c.keys}};
    for (const auto& [sql, out] : statements) {
        rc = sqlite3_prepare_v3(o.c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
        // A settings table our statements cannot use (no key constraint, say) is laid out wrongly.
        if ((rc & 0xff) == SQLITE_ERROR) return o.damaged(std::string("its settings table is laid out differently: ") +
                                                          sqlite3_errmsg(o.c.db));
        if (rc != SQLITE_OK) return o.fail(rc);
    }
    o.c.state = OpenState::Ok;
    return o.finish();
}

std::filesystem::path moveAside(const std::filesystem::path& file, std::string* error) {
    const std::string base = file.string() + ".damaged-" + utcStamp();
    std::filesystem::path target = base;
    for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) {
        if (error) *error = ec.message();
        return {};
    }
    // A journal left beside the old file must not be played back into the fresh one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::filesystem::path side = file.string() + suffix;
        if (taken(side)) std::filesystem::rename(side, target.string() + suffix, ec);
    }
    return target;
}

}  // namespace engine::store
