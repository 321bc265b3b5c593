#pragma once
// The settings database file: opening it with its integrity and layout checked, laying out a new
// one, and moving a damaged one aside. Used by Settings only (it is the one place that knows SQLite).
#include <filesystem>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::store {

enum class OpenState {
    Ok,
    /// The file is not a database, fails its integrity check or holds something else: move it aside.
    Damaged,
    /// Opening failed for another reason (a folder in the way, locked, I/O): moving it would not help.
    Failed,
};

/// An open, checked connection with the store's statements prepared (all null unless Ok).
struct Connection {
    OpenState state = OpenState::Failed;
    std::string reason;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;  // (key) -> kind, value
    sqlite3_stmt* upsert = nullptr;  // (key, kind, value)
    sqlite3_stmt* keys = nullptr;    // () -> key, sorted
};

/// Opens `file` (creating it), runs a quick integrity check and checks or lays out the table.
/// Writes made through the connection are synced to disk before they return.
[[nodiscard]] Connection openConnection(const std::filesystem::path& file);

/// Renames `file`, and any journal beside it, to a name not yet taken:
/// <file>.damaged-<UTC yyyymmddThhmmssZ>[-n]. The new path, or empty with the reason in *error.
[[nodiscard]] std::filesystem::path moveAside(const std::filesystem::path& file, std::string* error);

}  // namespace engine::store
