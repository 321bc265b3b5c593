/*
 * Checks a store that keeps named ints, floats and strings in an SQLite file, through reopening,
 * crashes, damage and locks. The tests that touch the disk work in temporary folders of their own:
 * they write through the store, then look again through a reopened one. Some also look from
 * outside, by reading the file's bytes or through a second SQLite connection, which sees what is
 * committed and can hold a lock that makes the store's writes fail. What the store logs is read
 * from an Engine, which has to exist before the store speaks; taking the log empties it, so each
 * check sees the lines since the last take.
 */
#include "engine/store/settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include "engine/core/engine.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::Settings;
namespace fs = std::filesystem;

// Uses EXPECT because a failing ASSERT returns no value and so does not fit a function that has
// one to return. A failed open is recorded with its reason, and the null still goes back to the
// caller.
std::unique_ptr<Settings> openIn(const fs::path& folder) {
    std::string error;
    auto s = Settings::open(folder, &error);
    EXPECT_NE(s, nullptr) << error;
    return s;
}

// Reads raw bytes, with no skipping of blanks and no line-end changes, so that contents can be
// compared exactly. A file that cannot be opened reads as empty.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller opens a store on it.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// rfind with position 0 matches at the start of the name only, so this is a prefix test. The order
// of a directory listing is unspecified: callers expect a single file or sort what they read.
std::vector<fs::path> damagedFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("settings.db.damaged-", 0) == 0) out.push_back(e.path());
    return out;
}

std::vector<std::string> errorLines(const std::vector<engine::LogLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
}

// Runs statements on a connection of its own, past the store, and creates the database file when
// there is none. The ASSERT returns from this helper, not from the test.
void sql(const fs::path& file, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(Settings, ValuesSurviveReopening) {
    testsupport::TempDir dir;
    {
        // The test does not create these folders; open has to. The inner scope closes the store,
        // so the values below come from the file.
        auto s = openIn(dir.path() / "nested" / "folder");
        s->setInt("coins", 1250);
        s->setInt("min", std::numeric_limits<int>::min());
        s->setFloat("volume", 0.35f);
        s->setString("name", "Rig 7");
        s->setInt("coins", 1300);  // a rewrite replaces
        s->setString("kindChanges", "text");
        // The same key goes from text to int. After reopening it must be listed once, with the
        // kind of the last write.
        s->setInt("kindChanges", 4);
    }
    auto s = openIn(dir.path() / "nested" / "folder");
    EXPECT_EQ(s->file(), dir.path() / "nested" / "folder" / "settings.db");
    EXPECT_EQ(s->getInt("coins", 0), 1300);
    EXPECT_EQ(s->getInt("min", 0), std::numeric_limits<int>::min());
    // Exact comparison is intended: a float widens to SQLite's double without loss, and narrowing
    // it gives the same float back.
    EXPECT_EQ(s->getFloat("volume", 0.f), 0.35f);
    EXPECT_EQ(s->getString("name", ""), "Rig 7");
    EXPECT_EQ(s->kindOf("kindChanges"), Settings::Kind::Int);
    EXPECT_EQ(s->getInt("kindChanges", 0), 4);
    // The keys come back sorted, not in the order of writing, and "coins" is there once although
    // it was written twice.
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"coins", "kindChanges", "min", "name", "volume"}));
    EXPECT_TRUE(s->movedAside().empty());
}

// The child writes and dies without closing anything, as a crashed game would: every write must
// already be on disk for the next process.
TEST(Settings, WritesOfAProcessThatDiesAreSeenByTheNext) {
    testsupport::TempDir dir;
    // The fork comes before any store is opened here, because an SQLite connection must not be
    // carried over into a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = Settings::open(dir.path());
        // The child reports through its exit code, as a failed EXPECT would be recorded in its own
        // copy of the test state and lost. _exit also skips destructors, so the store gets no
        // chance to save on closing.
        if (!s) _exit(2);
        s->setInt("level", 12);
        s->setFloat("speed", -3.5f);
        s->setString("truck", "Hauler");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only if the child exited by itself, so that is checked
    // first; a child killed by a signal fails here too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto s = openIn(dir.path());
    EXPECT_EQ(s->getInt("level", 0), 12);
    EXPECT_EQ(s->getFloat("speed", 0.f), -3.5f);
    EXPECT_EQ(s->getString("truck", ""), "Hauler");
}

TEST(Settings, AwkwardTextIsStoredUnchangedAsKeyAndValue) {
    // The entry with a NUL gives its length, 3 + 1 + 6 = 10, since a string built from the bare
    // literal would stop at the NUL.
    const std::vector<std::string> texts = {
        "",
        "it's",
        "say \"hi\"",
        "a;b;c",
        "'); DROP TABLE settings; --",
        "\"; DELETE FROM settings WHERE 1=1; --",
        "SELECT * FROM settings",
        "Grüße, 東京, 🚚",
        std::string("nul\0inside", 10),
        "  leading and trailing  ",
        "line\nbreak\ttab",
    };
    testsupport::TempDir dir;
    {
        auto s = openIn(dir.path());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Each text is used twice: as a key here, and as a value under a plain numbered key on
            // the next line.
            s->setString(texts[i], "value of " + texts[i]);
            s->setString("key" + std::to_string(i), texts[i]);
        }
    }
    auto s = openIn(dir.path());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(s->getString(texts[i], "absent"), "value of " + texts[i]);
        EXPECT_EQ(s->getString("key" + std::to_string(i), "absent"), texts[i]);
    }
    // 11 texts give 22 keys. Were two of them merged, for instance by cutting one at its NUL or
    // its quote, the count would fall short.
    EXPECT_EQ(s->keys().size(), 2 * texts.size());
}

TEST(Settings, FloatsRoundTripExactly) {
    // Holds the awkward ends of the range: negative zero, the smallest denormal, the largest float
    // and both infinities.
    const float values[] = {0.1f, -0.f, 1e-45f, std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    testsupport::TempDir dir;
    auto s = openIn(dir.path());
    for (float v : values) {
        s->setFloat("f", v);
        // The default 42 is not among the values, so a read that finds nothing cannot pass for a
        // good one.
        const float back = s->getFloat("f", 42.f);
        EXPECT_EQ(back, v);
        // -0 and 0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    // SQLite turns a NaN bound as a double into NULL, yet the read has to answer NaN and not the
    // default. NaN equals nothing, itself included, hence isnan.
    s->setFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(s->getFloat("f", 42.f)));
    EXPECT_EQ(s->kindOf("f"), Settings::Kind::Float);
}

TEST(Settings, AReadOfAnotherKindAnswersTheDefault) {
    testsupport::TempDir dir;
    auto s = openIn(dir.path());
    s->setInt("i", 7);
    s->setFloat("f", 2.5f);
    s->setString("s", "12");  // text that looks like a number is still text

    // An empty `stored` stands for a key that was not written. It equals no kind, so each getter
    // is then expected to answer its default.
    struct Case {
        const char* key;
        std::optional<Settings::Kind> stored;
    };
    for (const Case& c : {Case{"i", Settings::Kind::Int}, Case{"f", Settings::Kind::Float},
                          Case{"s", Settings::Kind::String}, Case{"absent", std::nullopt}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s->hasKey(c.key), c.stored.has_value());
        EXPECT_EQ(s->kindOf(c.key), c.stored);
        // Every getter is asked about every key, and the stored value may come from the matching
        // one alone. Key "s" holds the text "12": getInt must answer -1 and not 12.
        EXPECT_EQ(s->getInt(c.key, -1), c.stored == Settings::Kind::Int ? 7 : -1);
        EXPECT_EQ(s->getFloat(c.key, -1.f), c.stored == Settings::Kind::Float ? 2.5f : -1.f);
        EXPECT_EQ(s->getString(c.key, "dflt"), c.stored == Settings::Kind::String ? "12" : "dflt");
    }
}

// A real store whose second page (the table's first b-tree page) has been overwritten.
std::string storeWithABrokenPage() {
    testsupport::TempDir dir;
    {
        auto s = Settings::open(dir.path());
        // 200 values of 40 characters are 8000 bytes before keys and overhead, so the table cannot
        // fit into one page of 4096 bytes. The scope closes the store before its file is read.
        for (int i = 0; i < 200; ++i) s->setString("key" + std::to_string(i), std::string(40, 'x'));
    }
    std::string bytes = readFile(dir.path() / "settings.db");
    // Overwrites bytes 4096 to 4159, the start of the second page. The first page, with the file
    // header and the schema, stays whole, so the file still looks like a database of the right
    // shape and the damage shows when the table's own pages are read.
    for (std::size_t i = 4096; i < 4096 + 64 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
    return bytes;
}

TEST(Settings, ADamagedFileIsMovedAsideWithItsBytesAndAFreshStoreStarts) {
    // A fixed seed gives the same noise in every run.
    std::mt19937 gen(5);
    std::string noise(3000, '\0');
    for (char& c : noise) c = static_cast<char>(gen());

    struct Case {
        const char* name;
        std::string bytes;             // written as the settings file, or
        const char* schema = nullptr;  // SQL run on a fresh database file
    };
    // Three files have broken or foreign bytes; the other three are sound databases whose tables
    // are not the store's. In the last one the column names fit, but nothing would keep a key to a
    // single row.
    const Case cases[] = {
        {"random bytes", noise},
        {"text", "coins=1250\nvolume=0.5\n"},
        {"broken page", storeWithABrokenPage()},
        {"another program's database", "", "CREATE TABLE scores (player TEXT, points INTEGER)"},
        {"settings table of other columns", "", "CREATE TABLE settings (name TEXT PRIMARY KEY, value)"},
        {"settings table without a key constraint", "", "CREATE TABLE settings (key TEXT, kind TEXT, value)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const fs::path file = dir.path() / "settings.db";
        if (c.schema) {
            sql(file, c.schema);
        } else {
            writeFile(file, c.bytes);
        }
        // Read before the store opens, because opening moves the file away.
        const std::string original = readFile(file);
        engine::Engine e;  // its log hears what the store says

        auto s = openIn(dir.path());
        ASSERT_NE(s, nullptr);
        const auto moved = damagedFiles(dir.path());
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(s->movedAside(), moved[0]);
        EXPECT_EQ(readFile(moved[0]), original);
        // Exactly one error line, naming both the old path and the new one, with no line break
        // inside.
        const auto errors = errorLines(e.log().take());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("store: "), std::string::npos);
        EXPECT_NE(errors[0].find("damaged"), std::string::npos);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos);
        EXPECT_NE(errors[0].find(moved[0].string()), std::string::npos);
        EXPECT_EQ(errors[0].find('\n'), std::string::npos);

        EXPECT_TRUE(s->keys().empty());
        s->setInt("coins", 5);
        // Closes the store before the next open. The fresh file must then pass as sound: the value
        // is there, nothing more is moved and no new error is logged.
        s.reset();
        s = openIn(dir.path());
        EXPECT_EQ(s->getInt("coins", 0), 5);
        EXPECT_TRUE(s->movedAside().empty());
        EXPECT_TRUE(errorLines(e.log().take()).empty());
    }
}

TEST(Settings, EachDamagedFileGetsItsOwnName) {
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "settings.db";
    writeFile(file, "first garbage");
    // The store returned here is a temporary and is closed by the end of the statement, so the
    // next write replaces a file that nobody has open.
    ASSERT_NE(Settings::open(dir.path()), nullptr);
    writeFile(file, "second garbage");
    ASSERT_NE(Settings::open(dir.path()), nullptr);

    auto moved = damagedFiles(dir.path());
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents = {readFile(moved[0]), readFile(moved[1])};
    // The directory may list the two in either order. Finding both contents shows that the second
    // move did not overwrite the first.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first garbage", "second garbage"}));
}

// Another process holding the write lock makes a write fail: one error line, the old value stays,
// and the store works again once the lock is gone.
/// The first column of `query` (with `key` bound, when given) as another connection (the next
/// run) reads it from disk; -1 when there is no row.
std::int64_t readOnDisk(const fs::path& file, const char* query, const char* key = nullptr) {
    sqlite3* db = nullptr;
    // Stays -1 when the file does not open, the query does not compile or there is no row, so a
    // missing value cannot be told from a stored -1.
    std::int64_t out = -1;
    // Read-only, so that looking neither creates the file nor changes it.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, query, -1, &st, nullptr);
        if (key) sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    // SQLite usually hands out a handle even when opening fails, and that one has to be closed as
    // well.
    sqlite3_close(db);
    return out;
}

/// The stored value of `key` on disk; -1 when absent.
std::int64_t onDisk(const fs::path& file, const char* key) {
    return readOnDisk(file, "SELECT value FROM settings WHERE key = ?1", key);
}

TEST(Settings, AFailedWriteIsReportedKeptInMemoryAndSavedByTheNextWrite) {
    engine::Engine e;  // its log hears what the store says
    testsupport::TempDir dir;
    auto s = openIn(dir.path());
    std::vector<std::string> heard;
    s->setWriteFailureListener([&](const std::string& reason) { heard.push_back(reason); });
    EXPECT_TRUE(s->setInt("coins", 10));

    // Another process holds the file (a second copy of the game writing).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(s->file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing anything. Readers still get
    // in, which is how onDisk can read the old 10 further down.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Throws away what was logged so far, so that the count below covers the two failed writes
    // alone.
    e.log().take();
    EXPECT_FALSE(s->setInt("coins", 20));
    EXPECT_FALSE(s->setString("name", "Ada"));
    const auto errors = errorLines(e.log().take());
    ASSERT_EQ(errors.size(), 2u) << "one line per failed write";
    EXPECT_NE(errors[0].find("store: cannot save 'coins' to " + s->file().string()), std::string::npos) << errors[0];
    EXPECT_NE(s->writeError().find("locked"), std::string::npos) << s->writeError();
    EXPECT_EQ(heard.size(), 1u) << "the listener hears a stretch of failures once";
    // "coins" and "name" are waiting, one entry for each key.
    EXPECT_EQ(s->unsavedCount(), 2u);
    // The game goes on with the values in memory.
    EXPECT_EQ(s->getInt("coins", 0), 20);
    EXPECT_EQ(s->getString("name", ""), "Ada");
    EXPECT_EQ(s->kindOf("name"), Settings::Kind::String);
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"coins", "name"}));
    EXPECT_EQ(onDisk(s->file(), "coins"), 10) << "what is on disk is the last value saved";

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // With the lock gone, this one write carries three values to disk: coins 20, name "Ada" and
    // level 3. The error text is cleared and the unsaved count drops to 0.
    EXPECT_TRUE(s->setInt("level", 3)) << "the next write saves the earlier ones too";
    EXPECT_TRUE(s->writeError().empty());
    EXPECT_EQ(s->unsavedCount(), 0u);
    EXPECT_TRUE(errorLines(e.log().take()).empty());
    EXPECT_EQ(onDisk(s->file(), "coins"), 20);
    s.reset();
    auto again = openIn(dir.path());
    EXPECT_EQ(again->getString("name", ""), "Ada");
    EXPECT_EQ(again->getInt("level", 0), 3);
}

TEST(Settings, ValuesStillUnsavedAreTriedOnceMoreWhenTheStoreCloses) {
    testsupport::TempDir dir;
    auto s = openIn(dir.path());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(s->file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(s->setFloat("volume", 0.25f));
    // The lock goes before the store closes, and no other write follows, so nothing but the
    // closing can have saved the value. The default 1 in the last check would give a lost one
    // away.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    s.reset();
    EXPECT_FLOAT_EQ(openIn(dir.path())->getFloat("volume", 1.f), 0.25f);
}

/// Rows another connection (the next run) finds on disk.
std::int64_t rowsOnDisk(const fs::path& file) { return readOnDisk(file, "SELECT count(*) FROM settings"); }

// Ten thousand writes in a batch are one transaction: nothing reaches the disk until it commits,
// then all of it does, in a fraction of the time ten thousand synced writes take.
TEST(Settings, ABatchOfWritesIsOneTransaction) {
    testsupport::TempDir dir;
    auto s = openIn(dir.path());
    // Committed on its own before the batch, so the disk holds one known row to compare with while
    // the batch is open.
    ASSERT_TRUE(s->setInt("coins", 5));
    const auto began = std::chrono::steady_clock::now();
    {
        Settings::Batch batch(*s);
        for (int i = 0; i < 10000; ++i) EXPECT_TRUE(s->setInt("key" + std::to_string(i), i));
        EXPECT_TRUE(s->setString("coins", "many")) << "a key of another kind is replaced inside a batch too";
        // The store reads what the batch wrote; the next run does not see it yet.
        EXPECT_EQ(s->getInt("key9999", -1), 9999);
        EXPECT_EQ(s->getString("coins", ""), "many");
        // One row, the earlier "coins": the second connection must not see the 10,001 writes that
        // the batch has made so far.
        EXPECT_EQ(rowsOnDisk(s->file()), 1);
        EXPECT_EQ(onDisk(s->file(), "coins"), 5);
        EXPECT_TRUE(batch.commit());
        EXPECT_TRUE(batch.commit()) << "a second commit answers the same";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // 10,000 new keys and the one "coins" row make 10,001; "coins" was replaced by its text, not
    // added a second time.
    EXPECT_EQ(rowsOnDisk(s->file()), 10001);
    EXPECT_EQ(onDisk(s->file(), "key1234"), 1234);
    EXPECT_LT(seconds, 5.0) << "10,000 writes in one transaction";
    EXPECT_EQ(s->unsavedCount(), 0u);
    // Writes after the batch are saved one by one again.
    EXPECT_TRUE(s->setInt("after", 1));
    EXPECT_EQ(onDisk(s->file(), "after"), 1);
    s.reset();
    EXPECT_EQ(openIn(dir.path())->getString("coins", ""), "many");
}

// A batch that cannot commit (another process reading the file the whole time) loses nothing: its
// values stay in memory, one line and one listener call say so, and the next write saves them all.
// A batch whose first write finds the file locked waits for the lock once, not once per value.
TEST(Settings, ABatchThatCannotBeSavedKeepsItsValuesInMemoryAndSaysSoOnce) {
    // One way in which the other connection stands in the way, with the words the single error
    // line must contain for it.
    struct Case {
        const char* what;
        const char* otherHolds;  // statements the other connection runs and keeps open
        const char* says;
    };
    // An open reader lets the batch write and blocks it at the commit, so the message speaks of
    // all 3 values. A held write lock stops the first write already, so the message names its key,
    // 'a'.
    const Case cases[] = {
        {"the commit is refused", "BEGIN; SELECT count(*) FROM settings;", "3 values written together"},
        {"the first write is refused", "BEGIN IMMEDIATE;", "'a'"},
    };
    for (const Case& c : cases) {
        engine::Engine e;
        testsupport::TempDir dir;
        auto s = openIn(dir.path());
        std::vector<std::string> heard;
        s->setWriteFailureListener([&](const std::string& reason) { heard.push_back(reason); });
        // Also gives the table a row, without which the reader's step below would find nothing and
        // hold no lock.
        ASSERT_TRUE(s->setInt("a", 1));
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(s->file().c_str(), &other), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_exec(other, c.otherHolds, nullptr, nullptr, nullptr), SQLITE_OK) << c.what;
        // A reader keeps its shared lock while its statement has a row.
        ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT key FROM settings", -1, &st, nullptr), SQLITE_OK);
        // The statement is left on its row and not finalized, which keeps the lock for the whole
        // batch.
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        e.log().take();
        const auto began = std::chrono::steady_clock::now();
        {
            Settings::Batch batch(*s);
            s->setInt("a", 2);
            s->setFloat("b", 0.5f);
            s->setString("c", "three");
            EXPECT_FALSE(batch.commit()) << c.what;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // Waiting once for each of the three values would take 3 x 0.5 = 1.5 s and go over this
        // limit.
        EXPECT_LT(seconds, 1.4) << c.what << ": the lock is waited for once (0.5 s)";
        const auto errors = errorLines(e.log().take());
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << c.what << ": " << errors[0];
        EXPECT_EQ(heard.size(), 1u) << c.what;
        // a, b and c are all waiting, whichever step was refused.
        EXPECT_EQ(s->unsavedCount(), 3u) << c.what;
        EXPECT_EQ(s->getInt("a", 0), 2) << c.what;
        EXPECT_FLOAT_EQ(s->getFloat("b", 0.f), 0.5f) << c.what;
        EXPECT_EQ(s->getString("c", ""), "three") << c.what;
        EXPECT_FALSE(s->writeError().empty()) << c.what;

        // The statement goes first: it holds the read lock, and sqlite3_close refuses a connection
        // that still has one open.
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        EXPECT_EQ(onDisk(s->file(), "a"), 1) << c.what << ": what is on disk is the last value saved";
        // Saves a, b and c along with d, which makes the 4 rows expected below, with a now at 2 on
        // disk.
        EXPECT_TRUE(s->setInt("d", 4)) << c.what;
        EXPECT_EQ(s->unsavedCount(), 0u) << c.what;
        EXPECT_EQ(rowsOnDisk(s->file()), 4) << c.what;
        EXPECT_EQ(onDisk(s->file(), "a"), 2) << c.what;
    }
}

TEST(Settings, OpenFailsWithAReasonWhenNoStoreCanBeMade) {
    testsupport::TempDir dir;
    writeFile(dir.path() / "file", "in the way");
    std::string error;
    // "file" is a regular file, so no folder can be made beneath it. Open has to answer null and
    // name the folder in its error, not throw.
    EXPECT_EQ(Settings::open(dir.path() / "file" / "sub", &error), nullptr);
    EXPECT_NE(error.find("store: "), std::string::npos);
    EXPECT_NE(error.find((dir.path() / "file" / "sub").string()), std::string::npos);
}

// The store in use is the current engine's host's: none on a new host, none with no engine running.
TEST(Settings, TheCurrentStoreIsTheCurrentEnginesHosts) {
    testsupport::TempDir dir;
    auto s = openIn(dir.path());
    EXPECT_EQ(engine::trySettings(), nullptr);
    engine::setCurrentSettings(s.get());  // no engine: nothing to set it on
    {
        engine::Engine e;
        // Still null: the store set before this engine existed was not remembered for it.
        EXPECT_EQ(engine::trySettings(), nullptr);
        // The death test runs the call in a child process, so this process and its engine go on
        // unharmed.
        EXPECT_DEATH((void)engine::settings(), "no settings store is set");
        engine::setCurrentSettings(s.get());
        EXPECT_EQ(&engine::settings(), s.get());
        EXPECT_EQ(engine::trySettings(e.host()), s.get());
    }
    // The store itself is still alive here; it is out of reach because the engine whose host held
    // the pointer is gone.
    EXPECT_EQ(engine::trySettings(), nullptr);
    // The program sets the store on its host before its engine exists.
    engine::Host host;
    engine::setSettings(host, s.get());
    // The engine takes the host it is given, store included, instead of one of its own. The host
    // is declared first and so outlives it.
    engine::Engine e({}, &host);
    EXPECT_EQ(&e.host(), &host);
    EXPECT_EQ(&engine::settings(), s.get());
}

}  // namespace
