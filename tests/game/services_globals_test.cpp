// CorvaneGlobals: seeding a settings key, Base64 text, the stored addresses, screen-shape tests
// and the local data folder.
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/os/platform.h"
#include "game/services/corvane_globals.h"
#include "tests/game/services_fixture.h"

using game::CorvaneGlobals;
using servicestest::ServicesTest;

namespace {

// Checks the game's static helpers through what they leave behind: typed values in the settings
// store, text, references, answers about the screen, and a folder on disk. The tests built on the
// fixture read InitLine's writes back through `store` and expect the data folder under `dir`. The
// Base64, address and screen tests are plain tests without that fixture, and the screen test
// builds its own engine. The address test checks form with the small character predicates and
// compares the web page's id with BundleId, so the two have to change together.
class Globals : public ServicesTest {};

// The type number picks the kind: 0 is an integer, 1 a float, 2 a string. The case with type 7
// pins the fallback: any text, here "abc", ends as integer 0 without being parsed, so it does not
// throw.
TEST_F(Globals, InitLineSeedsAbsentKeysByType) {
    struct Case {
        const char* key;
        const char* val;
        int type;
        engine::Settings::Kind kind;
        std::string stored;
    };
    for (const Case& c : {Case{"i", "42", 0, engine::Settings::Kind::Int, "42"},
                          Case{"f", "2.5", 1, engine::Settings::Kind::Float, "2.5"},
                          Case{"s", "hello", 2, engine::Settings::Kind::String, "hello"},
                          Case{"k", "abc", 7, engine::Settings::Kind::Int, "0"},
                          Case{"n", "-3", 0, engine::Settings::Kind::Int, "-3"}}) {
        CorvaneGlobals::InitLine(c.key, c.val, c.type);
        // The kind is asserted first because the switch below picks its getter by the expected
        // kind.
        ASSERT_EQ(store->kindOf(c.key), c.kind) << c.key;
        switch (c.kind) {
            // The fallback -99 equals no expected value, so a getter that finds nothing cannot
            // pass. The float branch compares with a fixed 2.5, so a further float case with
            // another value needs that line changed too.
            case engine::Settings::Kind::Int: EXPECT_EQ(std::to_string(store->getInt(c.key, -99)), c.stored); break;
            case engine::Settings::Kind::Float: EXPECT_FLOAT_EQ(store->getFloat(c.key, -99), 2.5f); break;
            case engine::Settings::Kind::String: EXPECT_EQ(store->getString(c.key, ""), c.stored); break;
        }
    }
}

TEST_F(Globals, InitLineLeavesAPresentKeyOfAnyKindAlone) {
    store->setString("k", "text");
    // The key holds a string while type 1 asks for a float: presence alone decides, not a matching
    // kind.
    CorvaneGlobals::InitLine("k", "5", 1);
    EXPECT_EQ(store->getString("k", ""), "text");
    // A stored 0 counts as present. A test by value instead of by key would overwrite it with 1
    // here.
    store->setInt("isPaidVersion", 0);
    CorvaneGlobals::InitLine("isPaidVersion", "1", 0);
    EXPECT_EQ(store->getInt("isPaidVersion", -1), 0);
}

TEST_F(Globals, InitLineParseErrorsGoToTheCallerAndStoreNothing) {
    // "1.5" fails as an integer because text is left over after the 1, and 99999999999 is above
    // the 32-bit limit of 2147483647. The overflow must also arrive as std::invalid_argument;
    // std::out_of_range is a sibling class and would not match. Reusing one key works because a
    // failed call stores nothing; a present key would be skipped before its text mattered.
    for (auto [val, type] : {std::pair{"abc", 0}, {"1.5", 0}, {"", 0}, {"x1", 1}, {"99999999999", 0}}) {
        EXPECT_THROW(CorvaneGlobals::InitLine("bad", val, type), std::invalid_argument) << val;
        EXPECT_FALSE(store->hasKey("bad")) << val;
    }
}

TEST(GlobalsBase64, RoundTripsAnyTextAndRefusesWhatIsNotBase64) {
    // Base64 turns three bytes into four characters, so lengths 1, 2 and 3 cover two, one and no
    // padding signs. The explicit length 2 keeps the zero byte, which would otherwise end the
    // string at once.
    for (const std::string& t : std::vector<std::string>{"", "a", "ab", "abc", "Tovren \xE2\x80\x94 cargo", std::string("\0\xFF", 2)})
        EXPECT_EQ(CorvaneGlobals::Base64ToString(CorvaneGlobals::StringToBase64(t)), t);
    EXPECT_EQ(CorvaneGlobals::StringToBase64("Tovren"), "VG92cmVu");
    EXPECT_EQ(CorvaneGlobals::Base64ToString("aGk="), "hi");
    // In order: a length that is no multiple of four, padding before a letter, three padding
    // signs, a character outside the alphabet, text after the padding, and a leading space.
    for (const char* bad : {"abc", "ab=c", "a===", "ab!=", "YQ==YQ==", " YQ=="})
        EXPECT_THROW((void)CorvaneGlobals::Base64ToString(bad), std::invalid_argument) << bad;
}

// std::all_of is true for an empty range, so without the first test a missing host, port or name
// part would pass.
bool allOf(std::string_view s, bool (*ok)(char)) { return !s.empty() && std::all_of(s.begin(), s.end(), ok); }
// Plain range tests do not depend on the locale and accept negative char values, which
// std::isdigit does not.
bool digit(char c) { return c >= '0' && c <= '9'; }
bool hostChar(char c) { return (c >= 'a' && c <= 'z') || digit(c) || c == '.' || c == '-'; }
bool lowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || digit(c); }

// What the addresses are for, not the literals they are written as: the ad server decodes (Base64)
// to a host and a port a socket takes; the web store page names this app's bundle id, which is a
// reverse domain name; the iOS store id is the store's number.
TEST(GlobalsConstants, TheAddressesDecodeToWhatTheirUsersNeed) {
    const std::string& server = CorvaneGlobals::AD_SERVER();
    // Comparing addresses, not text, shows that both calls return the same string object; the
    // views taken below point into it.
    EXPECT_EQ(&CorvaneGlobals::AD_SERVER(), &server) << "decoded once and cached";
    ASSERT_TRUE(server.starts_with("http://")) << server;
    const std::string_view hostPort = std::string_view(server).substr(7);
    const auto colon = hostPort.rfind(':');
    ASSERT_NE(colon, std::string_view::npos) << server;
    EXPECT_TRUE(allOf(hostPort.substr(0, colon), hostChar)) << server;
    const std::string_view port = hostPort.substr(colon + 1);
    // The assertion has to come before std::stoi: it stops on an empty port, and at most five
    // digits keep the number at 99999 or less, so the conversion cannot throw.
    ASSERT_TRUE(allOf(port, digit) && port.size() <= 5) << server;
    EXPECT_GE(std::stoi(std::string(port)), 1) << server;
    EXPECT_LE(std::stoi(std::string(port)), 65535) << server;

    const std::string& bundle = CorvaneGlobals::BundleId;
    std::vector<std::string_view> parts;
    // The bound is <= so that a trailing dot still yields an empty last part, which allOf then
    // refuses. For "a.b" the parts start at 0 and 2; the last search finds no dot, is clamped to
    // the size 3, and from becomes 4, which ends the loop.
    for (std::size_t from = 0; from <= bundle.size();) {
        const std::size_t dot = std::min(bundle.find('.', from), bundle.size());
        parts.push_back(std::string_view(bundle).substr(from, dot - from));
        from = dot + 1;
    }
    EXPECT_GE(parts.size(), 3u) << bundle;
    // allOf is false for an empty part, so p[0] is read only when there is a first character.
    for (std::string_view p : parts) EXPECT_TRUE(allOf(p, lowerOrDigit) && !digit(p[0])) << bundle;

    const std::string& page = CorvaneGlobals::APP_URL;
    ASSERT_TRUE(page.starts_with("https://")) << page;
    const auto slash = page.find('/', 8), query = page.find("?id=");
    ASSERT_NE(query, std::string::npos) << page;
    EXPECT_TRUE(slash > 8 && slash < query && allOf(std::string_view(page).substr(8, slash - 8), hostChar)) << page;
    // Everything after the four characters of "?id=" must equal the bundle id, so a further query
    // parameter would fail too.
    EXPECT_EQ(page.substr(query + 4), bundle) << "the page of this app, with the id made at start";
    EXPECT_TRUE(allOf(CorvaneGlobals::APPLE_ID, digit) && CorvaneGlobals::APPLE_ID[0] != '0' &&
                CorvaneGlobals::APPLE_ID.size() >= 9 && CorvaneGlobals::APPLE_ID.size() <= 10)
        << CorvaneGlobals::APPLE_ID;
}

TEST(GlobalsScreen, ShapeTestsFollowTheRatio) {
    engine::Engine engine;  // keeps the screen size
    struct Case {
        int w, h;
        bool iPad, iPhone8;
    };
    // 1366 by 1024 is about 1.334, not exactly 4:3, so the iPad test needs some tolerance. 1920 by
    // 1080 (1.78) is neither shape, and 2436 by 1125 (2.17) is the tall one.
    for (const Case& c : {Case{1366, 1024, true, false}, Case{1024, 768, true, false}, Case{1920, 1080, false, false},
                          Case{2436, 1125, false, true}}) {
        engine::os::setScreenSize(c.w, c.h);
        EXPECT_EQ(CorvaneGlobals::isIPad(), c.iPad) << c.w << "x" << c.h;
        EXPECT_EQ(CorvaneGlobals::isiPhone8(), c.iPhone8) << c.w << "x" << c.h;
    }
}

TEST_F(Globals, LocalDataPathIsInsideTheDataFolderAndMadeOnce) {
    const std::string path = CorvaneGlobals::GetLocalDataPath();
    EXPECT_EQ(path.back(), '/');
    const auto folder = std::filesystem::path(path).lexically_normal();
    // The returned path ends in a slash, which gives a path an empty last element. Appending ""
    // gives the expected path the same element; without it the comparison would fail.
    EXPECT_EQ(folder, (dir.path() / "user" / "velder.data" / "").lexically_normal());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Deleting and making the folder anew would normally change its write time, so an equal time
    // after the second call shows that it was left alone.
    const auto made = std::filesystem::last_write_time(folder);
    EXPECT_EQ(CorvaneGlobals::GetLocalDataPath(), path);
    EXPECT_EQ(std::filesystem::last_write_time(folder), made);
}

}  // namespace
