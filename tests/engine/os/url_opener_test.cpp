/*
 * Checks that opening an address starts the chosen opener program with that address as its single
 * argument, and that the recording modes only note it. Small shell scripts take the opener's place
 * and leave files in a temp folder. The opener runs as a process of its own, so the tests poll for
 * those files and for the count of running openers to reach zero before they judge what happened.
 */
#include "engine/os/url_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/os/platform.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in opener that writes its argument count and arguments (each ended by a NUL byte) to
// <dir>/argv, renaming it into place so a reader never sees half a file.
fs::path writeRecordingOpener(const fs::path& dir) {
    const fs::path script = dir / "opener";
    // The count is written first, with a single > that starts the temporary file anew, and the
    // arguments are appended after it. The single argument "x" therefore gives "1", a newline, "x"
    // and a NUL. The stream is a temporary, so the script is closed at the end of this statement,
    // before anything tries to run it.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "out='" << (dir / "argv").string() << "'\n"
                          << "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                          << "for a in \"$@\"; do printf '%s\\000' \"$a\" >> \"$out.tmp\"; done\n"
                          << "mv \"$out.tmp\" \"$out\"\n";
    // The script is started as a program, so it needs the execute permission that a newly written
    // file lacks.
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// Returns the whole file once it exists, or nothing when the limit passes first. It reads as soon
// as the name appears, so the writer must rename a finished file into place, as the scripts here
// do.
std::optional<std::string> waitForFile(const fs::path& p, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(p)) {
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
    std::ifstream in(p, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool allOpenersReaped(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (engine::os::runningUrlOpeners() != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// TearDown runs before the members are destroyed, so its wait for the openers happens while the
// temp folder they write to and the engine that counts them both still exist.
class UrlOpener : public ::testing::Test {
protected:
    void SetUp() override {
        // A new engine is headless, and in that mode openUrl only records, so a desktop platform
        // has to be set before an opener can start.
        engine::os::setPlatform(engine::os::Platform::DesktopPlayer);
        engine::os::setUrlOpener(writeRecordingOpener(dir_.path()).string());
    }
    void TearDown() override { EXPECT_TRUE(allOpenersReaped(5s)); }
    engine::Engine engine;  // its host keeps the opener, its record and the platform for this test
    testsupport::TempDir dir_;
};

TEST_F(UrlOpener, TheUrlReachesTheOpenerAsOneUnchangedArgumentAndRunsNothing) {
    // Each marker is a file that appears only if a shell runs the matching part of the second
    // address: $(...), backquotes, or the command after a semicolon.
    const fs::path marker1 = dir_.path() / "dollar";
    const fs::path marker2 = dir_.path() / "backquote";
    const fs::path marker3 = dir_.path() / "semicolon";
    // The other addresses try characters a shell would treat specially, a leading dash that could
    // pass for an option, and a newline and a tab that could split the argument.
    const std::string urls[] = {
        "https://example.com/level?id=3&ref=menu#top",
        "https://example.com/$(touch " + marker1.string() + ")/`touch " + marker2.string() + "`; touch " +
            marker3.string() + " ; 'single' \"double\" a  b",
        "--help",
        "https://example.com/line\nbreak\ttab|pipe>redirect&background",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        // Without this, the wait below would find the previous address's file at once and read the
        // wrong arguments.
        fs::remove(dir_.path() / "argv");
        ASSERT_TRUE(engine::os::openUrl(url));
        const auto argv = waitForFile(dir_.path() / "argv", 10s);
        ASSERT_TRUE(argv.has_value()) << "the opener never ran";
        EXPECT_EQ(*argv, "1\n" + url + std::string(1, '\0'));
        EXPECT_EQ(engine::os::openedUrls().back(), url);
    }
    // A command started by mistake could still be on its way, so the markers are looked for only
    // after the openers have ended.
    EXPECT_TRUE(allOpenersReaped(5s));
    EXPECT_FALSE(fs::exists(marker1));
    EXPECT_FALSE(fs::exists(marker2));
    EXPECT_FALSE(fs::exists(marker3));
}

TEST_F(UrlOpener, RecordingModesRecordAndStartNothing) {
    struct Case {
        const char* name;
        engine::os::Platform platform;
        bool recording;
    };
    for (const Case& c : {Case{"headless", engine::os::Platform::Headless, false},
                          Case{"recording on", engine::os::Platform::DesktopPlayer, true}}) {
        SCOPED_TRACE(c.name);
        engine::os::setPlatform(c.platform);
        engine::os::setUrlRecording(c.recording);
        // Both cases share the fixture's engine, so the first one's addresses would otherwise
        // still be in the record compared below.
        engine::os::clearOpenedUrls();
        EXPECT_TRUE(engine::os::openUrl("https://example.com/a"));
        EXPECT_TRUE(engine::os::openUrl("https://example.com/b"));
        EXPECT_EQ(engine::os::openedUrls(), (std::vector<std::string>{"https://example.com/a", "https://example.com/b"}));
        EXPECT_EQ(engine::os::runningUrlOpeners(), 0u);
    }
    // The event the test waits for instead of a guessed pause: an open that does start the opener,
    // one that appends each address it is given to a file. Once it has run and every opener is
    // reaped, anything the recording modes had started would have written there too.
    const fs::path opened = dir_.path() / "opened";
    const fs::path appending = dir_.path() / "appending-opener";
    // The rename to .done comes after the append, so waiting for that name means the line is
    // already complete.
    std::ofstream(appending) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n"
                             << "mv '" << opened.string() << "' '" << opened.string() << ".done'\n";
    fs::permissions(appending, fs::perms::owner_all);
    engine::os::setUrlOpener(appending.string());
    engine::os::setPlatform(engine::os::Platform::DesktopPlayer);
    engine::os::setUrlRecording(false);
    ASSERT_TRUE(engine::os::openUrl("https://example.com/c"));
    const auto seen = waitForFile(dir_.path() / "opened.done", 10s);
    ASSERT_TRUE(seen.has_value()) << "the opener never ran";
    EXPECT_TRUE(allOpenersReaped(5s));
    EXPECT_EQ(*seen, "https://example.com/c\n") << "only the open outside the recording modes started the opener";
    // The recording cases ran while the fixture's opener was still set, so a start there would
    // have left its trace in argv and not in the appending script's file.
    EXPECT_FALSE(fs::exists(dir_.path() / "argv"));
}

// The platform, screen size and the opener's record belong to the engine's host: the next engine,
// on a host of its own, starts afresh.
TEST(OsState, ANewEngineStartsHeadlessAtTheDefaultSizeWithNothingRecorded) {
    // The first run changes every setting it checked, so the second run fails if anything carries
    // over from one engine to the next.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        engine::Engine engine;
        EXPECT_EQ(engine::os::platform(), engine::os::Platform::Headless);
        EXPECT_EQ(engine::os::screenWidth(), 1280);
        EXPECT_EQ(engine::os::screenHeight(), 720);
        EXPECT_TRUE(engine::os::openedUrls().empty());
        engine::os::setPlatform(engine::os::Platform::DesktopPlayer);
        engine::os::setScreenSize(640, 480);
        engine::os::setUrlRecording(true);
        EXPECT_TRUE(engine::os::openUrl("https://example.com/"));
        EXPECT_EQ(engine::os::openedUrls().size(), 1u);
    }
}

TEST_F(UrlOpener, AnOpenerThatCannotStartIsReported) {
    engine::os::setUrlOpener((dir_.path() / "no-such-opener").string());
    // Empties the log, so the lines taken after openUrl are that call's alone.
    engine::log().take();
    EXPECT_FALSE(engine::os::openUrl("https://example.com/"));
    const auto lines = engine::log().take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
    EXPECT_NE(lines[0].text.find("os: cannot start '" + (dir_.path() / "no-such-opener").string() + "'"),
              std::string::npos);
    // The error names the program that failed but must keep the address out of the log.
    EXPECT_EQ(lines[0].text.find("example.com"), std::string::npos);
}

}  // namespace
