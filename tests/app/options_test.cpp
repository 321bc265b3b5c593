/*
 * Tests the command line in three stages that can each stop a start: parsing arguments into
 * options, refusing flags that do not fit together, and checking the named paths against the real
 * file system. Parsing and path checks are separate calls, so the parser tests need no files,
 * while the path tests fill an Options by hand and never parse. Both report a problem as text,
 * which the tests search for a telling fragment and for line breaks. The last test ties the
 * parser's source, its usage text and its behaviour together, so adding a flag means changing all
 * of them.
 */
#include "app/shell/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

// The list starts at the first real argument, with no program name in front. The span looks into
// the by-value vector, which lives until the call is over, and the vector itself holds only views,
// so the callers' strings must outlive the call too.
app::ParseResult parse(std::vector<std::string_view> args) {
    return app::parseOptions(std::span<const std::string_view>(args));
}

// One accepted command line. `check` looks only at the fields its row is about, so a changed
// default shows up in the first row, which passes no arguments, and not in all the others.
struct GoodCase {
    const char* what;
    std::vector<std::string_view> args;
    std::function<void(const app::Options&)> check;
};

TEST(Options, GoodCommandLines) {
    const std::vector<GoodCase> cases = {
        {"nothing: windowed, seed 1, no frame limit", {},
         [](const app::Options& o) {
             EXPECT_FALSE(o.headless);
             EXPECT_FALSE(o.frames);
             EXPECT_EQ(o.seed, 1u);
             EXPECT_TRUE(o.dataDir.empty());
         }},
        {"headless with frames", {"--headless", "--frames", "5"},
         [](const app::Options& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.frames, 5);
         }},
        {"zero frames is allowed (start-up check)", {"--headless", "--frames=0"},
         [](const app::Options& o) { EXPECT_EQ(o.frames, 0); }},
        {"inline values", {"--seed=18446744073709551615", "--data-dir=/tmp/a b", "--scene=Level"},
         [](const app::Options& o) {
             // This is 2^64 - 1, the largest unsigned 64-bit value: a parser going through a
             // signed or 32-bit type would refuse it or change it.
             EXPECT_EQ(o.seed, 18446744073709551615u);
             // Everything after the '=' belongs to the value, including the space; nothing is
             // split again.
             EXPECT_EQ(o.dataDir, "/tmp/a b");
             EXPECT_EQ(o.scene, "Level");
         }},
        {"render with headless", {"--render", "--headless"},
         [](const app::Options& o) { EXPECT_TRUE(o.render && o.headless); }},
        {"only the captures drawn", {"--headless", "--render-captures", "--script", "s.jsonl"},
         [](const app::Options& o) { EXPECT_TRUE(o.renderCaptures && !o.render); }},
        {"automation", {"--headless", "--automation", "--seed", "7"},
         [](const app::Options& o) {
             EXPECT_TRUE(o.automation);
             EXPECT_EQ(o.seed, 7u);
         }},
        {"ads settings", {"--ads", "{\"fillRate\": 0}"},
         [](const app::Options& o) { EXPECT_EQ(o.ads, "{\"fillRate\": 0}"); }},
        {"script", {"--script", "run.jsonl"}, [](const app::Options& o) { EXPECT_EQ(o.script, "run.jsonl"); }},
        {"record a run", {"--frames", "60", "--record", "run.rec"},
         [](const app::Options& o) { EXPECT_EQ(o.record, "run.rec"); }},
        {"replay and verify", {"--headless", "--replay=run.rec", "--verify"},
         [](const app::Options& o) { EXPECT_TRUE(o.replay == "run.rec" && o.verify); }},
        {"a session", {"--headless", "--session", "2.5", "--seed", "4", "--ads", "{}"},
         [](const app::Options& o) { EXPECT_TRUE(o.session == 2.5 && o.seed == 4u && o.headless); }},
        {"the last of a repeated flag wins", {"--frames", "3", "--frames", "9"},
         [](const app::Options& o) { EXPECT_EQ(o.frames, 9); }},
        {"autopilot through one level", {"--headless", "--autopilot", "0.5", "--level=3", "--finish-shot", "f.png"},
         [](const app::Options& o) {
             // 0.5 has an exact binary form, as do the 1 and 2.5 of other rows, so plain equality
             // needs no tolerance. A value such as 0.1 would need care about float against double.
             EXPECT_EQ(o.autopilot, 0.5f);
             EXPECT_EQ(o.level, 3);
             EXPECT_EQ(o.finishShot, "f.png");
         }},
        {"autopilot through every level", {"--autopilot", "1"},
         [](const app::Options& o) {
             EXPECT_EQ(o.autopilot, 1.f);
             EXPECT_FALSE(o.level);
         }},
        {"help", {"--help"}, [](const app::Options& o) { EXPECT_TRUE(o.help); }},
        {"short help", {"-h"}, [](const app::Options& o) { EXPECT_TRUE(o.help); }},
    };
    // The ASSERT leaves the whole test at the first row that does not parse, so `check` never
    // looks at the options of a failed parse, and the rows after it are not run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const app::ParseResult r = parse(c.args);
        ASSERT_TRUE(r.ok()) << r.error;
        c.check(r.options);
    }
}

// One refused command line. `mentions` is a fragment of the message, so the wording around it may
// change, but it must be particular enough that another error would not contain it.
struct BadCase {
    std::vector<std::string_view> args;
    const char* mentions;  // the message names what is wrong
};

// A flag followed by another `--` flag lacks its value, while "-5" is taken as the value and
// refused as a number. Rows about two flags that clash also pass whatever those flags need by
// themselves: `--session` with `--scene` comes with `--headless`, or the message could be the one
// asking for `--headless`. Keep to that when adding a row, so that just the rule under test is
// broken.
TEST(Options, BadCommandLinesGiveOneLineNamingTheProblem) {
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "'--bogus'"},
        {{"-x"}, "'-x'"},
        {{"level1"}, "'level1'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "--headless"}, "--frames needs a value"},
        {{"--frames", "ten"}, "'ten'"},
        {{"--frames", "-5"}, "'-5'"},
        {{"--frames", "5x"}, "'5x'"},
        {{"--frames", "99999999999999999999"}, "'99999999999999999999'"},
        {{"--frames="}, "not empty"},
        {{"--seed", "1.5"}, "'1.5'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--scene"}, "--scene needs a value"},
        {{"--script"}, "--script needs a value"},
        {{"--ads"}, "--ads needs a value"},
        {{"--headless=yes"}, "takes no value"},
        {{"--render"}, "needs --headless"},
        {{"--render-captures"}, "--render-captures draws offscreen and needs --headless"},
        {{"--headless", "--render", "--render-captures"}, "without --render (which draws every frame)"},
        {{"--headless", "--render-captures", "--autopilot", "1"}, "--autopilot draws only its finish shot"},
        {{"--headless", "--render-captures", "--session", "5"}, "is for --automation and --script"},
        {{"--headless", "--render-captures", "--replay", "r.rec"}, "is for --automation and --script"},
        {{"--automation", "--script", "f"}, "cannot be used together"},
        {{"--automation", "--frames", "3"}, "--frames cannot be used"},
        {{"--record"}, "--record needs a value"},
        {{"--verify"}, "needs --replay FILE"},
        {{"--replay", "r.rec", "--scene", "Yard"}, "--replay takes its seed, scene"},
        {{"--replay", "r.rec", "--automation"}, "--replay takes its seed, scene"},
        {{"--replay", "r.rec", "--record", "again.rec"}, "--replay takes its seed, scene"},
        {{"--replay", "r.rec", "--seed", "7"}, "--replay takes its seed, scene"},
        {{"--headless", "--session"}, "--session needs a value"},
        {{"--headless", "--session", "0"}, "more than 0"},
        {{"--headless", "--session", "half"}, "'half'"},
        {{"--headless", "--session", "2000"}, "at most a day"},
        {{"--session", "5"}, "add --headless"},
        {{"--headless", "--session", "5", "--scene", "Yard"}, "--session plays from the menu itself"},
        {{"--headless", "--session", "5", "--automation"}, "--session plays from the menu itself"},
        {{"--headless", "--session", "5", "--record", "s.rec"}, "--session plays from the menu itself"},
        {{"--autopilot", "1.5"}, "from 0 (flat out) to 1 (gentle), got '1.5'"},
        {{"--autopilot", "careful"}, "got 'careful'"},
        {{"--autopilot"}, "--autopilot needs a value"},
        {{"--autopilot", "1", "--level", "0"}, "1 or more), got '0'"},
        {{"--level", "2"}, "--level goes with --autopilot"},
        {{"--finish-shot", "f.png"}, "--finish-shot goes with --autopilot"},
        {{"--autopilot", "1", "--automation"}, "cannot be used with --automation"},
        {{"--autopilot", "1", "--scene", "Yard"}, "cannot be used with"},
        {{"--autopilot", "1", "--record", "r.rec"}, "cannot be used with"},
    };
    for (const auto& c : cases) {
        std::string joined;
        // The arguments joined by spaces serve only as the trace that tells which row failed.
        for (auto a : c.args) joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        const app::ParseResult r = parse(c.args);
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
    }
}

/// The names in `dir`, to show that a check made nothing there.
std::vector<std::string> listing(const std::filesystem::path& dir) {
    // Directory iteration has no set order, so the names are sorted to make two listings
    // comparable. The iterator does not follow links to folders by default, so the looping links
    // made by the path test are listed as plain entries.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The two kinds of output path follow different rules. A data folder may be missing as long as it
// could be made, so "new/deeper" passes; the folder of a finish shot must exist already, so
// "missing/f.png" is refused.
TEST(Options, PathsAreCheckedWithoutChangingAnything) {
    testsupport::TempDir dir("tovren-options");
    const auto file = dir.path() / "a-file";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before any check looks at it.
    std::ofstream(file) << "x";
    // Each link points at the other, so resolving either one never ends and the system gives up
    // with its "Too many levels" error. A link may be made before its target exists, which is why
    // the first of the pair works.
    std::filesystem::create_symlink(dir.path() / "loop-b", dir.path() / "loop-a");
    std::filesystem::create_symlink(dir.path() / "loop-a", dir.path() / "loop-b");
    const std::string loop = (dir.path() / "loop-a").string();
    // An empty path leaves that option unset. An empty `dataDir` makes the check fall back to the
    // user's own data folder, which must then pass for a row that expects no error; the finish
    // shot rows name the temporary folder to keep that out of the result.
    struct Case {
        std::string dataDir, script, finishShot;
        std::string says;  // empty: fine
    };
    const std::vector<Case> cases = {
        {dir.path().string(), "", "", ""},
        {(dir.path() / "new" / "deeper").string(), "", "", ""},
        {"", (dir.path() / "missing.jsonl").string(), "", ""},  // said when it is opened
        {file.string(), "", "", "is not a folder"},
        {(file / "sub").string(), "", "", "cannot be made: '" + file.string() + "' is not a folder"},
        {"", dir.path().string(), "", "is a folder; it needs a file of commands"},
        // A folder no file can be made in, whoever runs the check (root passes a permission test).
        {"/proc", "", "", "--data-dir '/proc': the folder cannot be written"},
        {loop, "", "", "--data-dir '" + loop + "': Too many levels of symbolic links"},
        {(dir.path() / "loop-a" / "sub").string(), "", "", "Too many levels of symbolic links"},
        // The picture at the end of an autopilot run: checked before the first level is driven.
        {dir.path().string(), "", (dir.path() / "finish.png").string(), ""},
        {dir.path().string(), "", file.string(), ""},  // replaced when the picture is saved
        {dir.path().string(), "", (dir.path() / "missing" / "f.png").string(),
         "the folder '" + (dir.path() / "missing").string() + "' does not exist"},
        {dir.path().string(), "", dir.path().string(), "is not a regular file"},
        {dir.path().string(), "", "/proc/finish.png", "the folder '/proc' cannot be written"},
        {dir.path().string(), "", (file / "f.png").string(), "'" + file.string() + "' is not a folder"},
        {dir.path().string(), "", loop, "Too many levels of symbolic links"},
    };
    // Taken after the file and the links are made, so that only the checks can cause a difference.
    const auto before = listing(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataDir + " " + c.script + " " + c.finishShot);
        // Fresh options for each row, so no path is carried over from the row before.
        app::Options o;
        o.dataDir = c.dataDir;
        o.script = c.script;
        o.finishShot = c.finishShot;
        const std::string error = app::checkPaths(o);
        // An empty string is how `checkPaths` says that all is well, so these rows need an exact
        // match and not a search: every text contains the empty string.
        if (c.says.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
    // Would show the "new/deeper" folder if the check had made it, or a trial file left behind in
    // the temporary folder.
    EXPECT_EQ(listing(dir.path()), before) << "nothing is made by the check";
}

TEST(Options, WithoutDataDirTheUserDataFolderIsChecked) {
    testsupport::TempDir dir("tovren-options");
    const auto file = dir.path() / "a-file";
    std::ofstream(file) << "x";
    // A value from the developer's environment could move the user data folder away from HOME, and
    // the path expected below would no longer match.
    const testsupport::ScopedEnv noXdg("XDG_DATA_HOME", std::nullopt);
    app::Options o;
    {
        // Lives only to the end of these braces, so the two settings of HOME never overlap.
        const testsupport::ScopedEnv home("HOME", dir.path().string());
        EXPECT_EQ(app::checkPaths(o), "");
    }
    const testsupport::ScopedEnv home("HOME", file.string());  // no folder can be made under it
    const std::string error = app::checkPaths(o);
    EXPECT_NE(error.find("the user data folder '" + (file / ".local" / "share" / "tovren").string() + "'"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("give another with --data-dir"), std::string::npos) << error;
    // HOME still names a plain file, so an empty error here shows that the user data folder is not
    // looked at once `dataDir` is set.
    o.dataDir = dir.path().string();
    EXPECT_EQ(app::checkPaths(o), "") << "--data-dir is used instead";
}

// The argument holds a real line break, and the message must show it as two characters, a
// backslash and an n. Without that, a user's own input could break the rule of one line per error.
TEST(Options, ValuesAreQuotedEscaped) {
    const app::ParseResult r = parse({"--frames", "1\n2"});
    EXPECT_NE(r.error.find("got '1\\n2'"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
}

// The usage text against the parser, not against a list kept by hand: every flag the parser compares
// an argument with (read from its source) has a usage line and every usage line a flag the parser
// takes; a line that shows a value (--frames N) is a flag the parser asks a value of, and one that
// shows none is a flag that refuses one.
TEST(Options, TheUsageListsExactlyTheFlagsTheParserTakesEachWithOrWithoutItsValue) {
    // A usage line: two spaces, the flag, a space and its value in capitals when it takes one.
    std::map<std::string, bool> usageFlags;  // flag, whether its line shows a value
    std::istringstream lines(app::usage());
    for (std::string line; std::getline(lines, line);) {
        // Skips headings, continuation lines and any line that starts with a short flag.
        if (!line.starts_with("  --")) continue;
        const std::size_t end = line.find(' ', 2);
        ASSERT_NE(end, std::string::npos) << line;
        const std::size_t valueEnd = line.find(' ', end + 1);
        // For "  --frames N  text", `end` is 10 and `valueEnd` is 12, which gives the value "N"
        // and the flag "--frames". For "  --help  text", the second space follows at once and the
        // value is empty.
        const std::string value = line.substr(end + 1, valueEnd == std::string::npos ? std::string::npos : valueEnd - end - 1);
        // `all_of` is true for an empty range, hence the test for empty first. A placeholder with
        // a digit, bracket or underscore would count as no value, so usage lines must keep to
        // plain capitals.
        const bool takesValue = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        usageFlags.emplace(line.substr(2, end - 2), takesValue);
    }
    // Read when the test runs, so the source tree must still be at the path built in.
    std::ifstream in(std::filesystem::path(TOVREN_SOURCE_DIR) / "app" / "shell" / "options.cpp");
    ASSERT_TRUE(in);
    // Braces, because with parentheses this would declare a function.
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> parserFlags;
    const std::string compared = "arg == \"--";
    // Finds flags by the exact text `arg == "--`, so a comparison spelled differently in the
    // parser is not seen. The short "-h" lacks the second dash and stays out, as it does on the
    // usage side.
    for (std::size_t at = source.find(compared); at != std::string::npos; at = source.find(compared, at + 1)) {
        // The searched text is 10 characters long and ends in the two dashes; stepping back 2
        // keeps them. In `arg == "--help"` found at 0, `from` is 8 and `close` is 14, giving
        // "--help".
        const std::size_t from = at + compared.size() - 2, close = source.find('"', from);
        parserFlags.insert(source.substr(from, close - from));
    }
    // Without this, a parser rewritten in another style could leave the set empty, and two empty
    // sets would compare equal.
    ASSERT_GT(parserFlags.size(), 10u) << "the parser's flags were not found in its source";

    std::set<std::string> listed;
    for (const auto& [flag, takesValue] : usageFlags) listed.insert(flag);
    EXPECT_EQ(listed, parserFlags) << "a flag without a usage line, or a usage line for a flag the parser does not take";

    // The whole message is compared here, with the flag passed alone. So the parser must report a
    // missing or unwanted value before it looks at combinations: "--render=1" has to say that it
    // takes no value, not that it needs `--headless`.
    for (const auto& [flag, takesValue] : usageFlags) {
        SCOPED_TRACE(flag);
        if (takesValue) {
            EXPECT_EQ(parse({flag}).error, flag + " needs a value (see --help)");
        } else {
            const std::string withValue = flag + "=1";
            EXPECT_EQ(parse({withValue}).error, flag + " takes no value");
        }
    }
}

}  // namespace
