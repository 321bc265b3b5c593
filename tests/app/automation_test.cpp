// The automation protocol, in-process, against a small content folder of its own
// (tests/app/data: a menu with a FrameTrigger that fires on frame 3, a second scene, a broken one).
#include "app/protocol/automation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>

#include "app/protocol/automation_command.h"
#include "app/shell/program.h"
#include "engine/core/engine.h"
#include "engine/os/data_folders.h"
#include "engine/store/settings.h"
#include "tests/app/program_fixture.h"
#include "tests/app/test_components.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;

// TOVREN_CONTENT_DIR is <source>/data.
const std::filesystem::path kContent = std::filesystem::path(TOVREN_CONTENT_DIR).parent_path() / "tests/app/data";

/// Every member of `expected` is in `actual` with the same value (numbers within 1e-6); arrays
/// match element by element. `where` collects the path of the first difference.
bool containsAll(const Json& actual, const Json& expected, std::string& where) {
    if (expected.is_object()) {
        if (!actual.is_object()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (!actual.contains(it.key())) {
                where = "." + it.key() + " (missing)";
                return false;
            }
            if (!containsAll(actual[it.key()], it.value(), where)) {
                where = "." + it.key() + where;
                return false;
            }
        }
        return true;
    }
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size()) return false;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!containsAll(actual[i], expected[i], where)) {
                where = "[" + std::to_string(i) + "]" + where;
                return false;
            }
        return true;
    }
    if (expected.is_number() && actual.is_number())
        return std::fabs(expected.get<double>() - actual.get<double>()) <= 1e-6;
    return actual == expected;
}

class AutomationTest : public apptest::ProgramTest {
protected:
    void SetUp() override {
        app::ProgramConfig config;
        config.beforeFirstScene = apptest::registerTestComponents;
        config.contentFolder = kContent;
        config.dataFolder = data_.path();
        config.seed = 5;
        start(config);
    }

    Json send(const std::string& line) {
        const std::string reply = automation_->handle(line);
        EXPECT_EQ(reply.find('\n'), std::string::npos) << "one line per reply: " << reply;
        return Json::parse(reply);
    }

    testsupport::TempDir data_{"tovren-app"};
};

struct Exchange {
    const char* request;
    const char* expect;             // members the reply must have
    const char* errorHas = nullptr;  // for failures: a piece of the error text
};

// Each test below starts from its own fresh program: the Menu placed before the first frame, so the
// clock stands at frame 0; the FrameTrigger on /Timer fires on the third frame (it counts onFrame
// calls), shows /Canvas/Panel, destroys /Doomed, draws one number and emits a "trigger" event.
// A test's rows run in order and each sees what the rows before it in that test did.
class AutomationSession : public AutomationTest {
protected:
    void expectReplies(const std::vector<Exchange>& rows) {
        for (const Exchange& e : rows) {
            SCOPED_TRACE(e.request);
            const Json reply = send(e.request);
            std::string where;
            EXPECT_TRUE(containsAll(reply, Json::parse(e.expect), where)) << "differs at " << where << "\n  reply: " << reply;
            if (e.errorHas) {
                ASSERT_TRUE(reply.contains("error")) << reply;
                EXPECT_NE(reply["error"].get<std::string>().find(e.errorHas), std::string::npos) << reply["error"];
            } else {
                EXPECT_FALSE(reply.contains("error")) << reply;
            }
        }
    }
};

// Reading the scene at frame 0, before the trigger: the Panel is hidden, /Doomed is still there.
TEST_F(AutomationSession, TheSceneIsReadByPathAndAsATree) {
    expectReplies({
        {R"({"cmd":"scene","id":1})", R"({"ok":true,"id":1,"name":"Menu","index":0})"},
        {R"({"cmd":"find","path":"/Canvas/Panel","id":"p"})",
         R"({"ok":true,"id":"p","exists":true,"active":false,"activeInHierarchy":false,"tag":"Popup","components":[]})"},
        {R"({"cmd":"find","path":"/Canvas/Row[1]"})", R"({"exists":true,"tag":"Second"})"},
        {R"({"cmd":"find","path":"/Timer"})", R"({"exists":true,"components":["FrameTrigger"]})"},
        // UI objects say where they are on the 1280x720 screen: the centred button, the one at the
        // bottom left corner; objects that are not UI have no rect.
        {R"({"cmd":"find","path":"/Canvas/Button"})", R"({"rect":[540.0,320.0,200.0,80.0]})"},
        {R"({"cmd":"find","path":"/Canvas/Locked"})", R"({"rect":[0.0,680.0,100.0,40.0]})"},
        {R"({"cmd":"find","path":"/Nowhere"})", R"({"ok":true,"exists":false})"},
        {R"({"cmd":"tree"})",
         R"({"objects":[{"name":"Canvas","active":true,"tag":"Untagged","components":["Canvas"],"children":[
              {"name":"Panel","active":false,"tag":"Popup","children":[{"name":"Close","children":[]}]},
              {"name":"Row","tag":"Untagged"},
              {"name":"Row","tag":"Second"},
              {"name":"Button","components":["RectTransform","Image","Button","ClickCounter"]},
              {"name":"Locked"},
              {"name":"Label","components":["Text"]}]},
            {"name":"Doomed","active":true,"tag":"Untagged","components":[],"children":[]},
            {"name":"Timer","components":["FrameTrigger"],"children":[]}]})"},
        {R"({"cmd":"tree","path":"/Canvas/Panel"})", R"({"objects":[{"name":"Panel","children":[{"name":"Close"}]}]})"},
        {R"({"cmd":"find"})", R"({"ok":false})", "find: missing argument \"path\""},
        {R"({"cmd":"tree","path":"/Nowhere"})", R"({"ok":false})", "no object at '/Nowhere'"},
    });
}

// Stepping, waiting and the clock: frames 1-2 by `step`; the trigger's frame 3 is the one frame
// `until` runs for the Panel; `until` on the counter reaches frame 6; four frames of a condition that
// never holds end at 10, which at the fixed 1/60 s is 1/6 s; half a second of `run` is 30 more.
TEST_F(AutomationSession, StepsAndWaitsRunTheFramesTheClockReports) {
    expectReplies({
        {R"({"cmd":"step","frames":2})", R"({"ok":true,"frames":2,"frame":2,"timeScale":1})"},
        {R"({"cmd":"get","path":"/Timer","component":"FrameTrigger","field":"counted"})", R"({"ok":true,"value":2})"},
        // The trigger draws its number on frame 3: the queued value decides it.
        {R"({"cmd":"random","values":[42]})", R"({"ok":true,"queued":1})"},
        {R"({"cmd":"until","active":"/Canvas/Panel","frames":10})", R"({"ok":true,"frames":1,"frame":3})"},
        {R"({"cmd":"find","path":"/Doomed"})", R"({"exists":false})"},
        {R"({"cmd":"until","gone":"/Doomed"})", R"({"ok":true,"frames":0})"},
        {R"({"cmd":"get","path":"/Timer","component":"FrameTrigger","field":"drawn"})", R"({"value":42})"},
        {R"({"cmd":"events"})",
         R"({"events":[{"frame":0,"kind":"scene","name":"Menu","index":0},{"frame":3,"kind":"trigger","at":3,"drawn":42}]})"},
        {R"({"cmd":"events"})", R"({"events":[]})"},
        {R"({"cmd":"until","field":{"path":"/Timer","component":"FrameTrigger","field":"counted"},"equals":6})",
         R"({"ok":true,"frames":3,"frame":6})"},
        {R"({"cmd":"until","condition":{"active":"/Canvas/Nope"},"frames":4})", R"({"ok":false,"frames":4,"frame":10})",
         "within 4 frames"},
        {R"({"cmd":"time"})", R"({"ok":true,"frame":10,"time":0.16666667,"realtime":0.16666667,"timeScale":1})"},
        {R"({"cmd":"run","seconds":0.5})", R"({"ok":true,"frames":30,"frame":40})"},
    });
}

// Fields and the store: no frame runs.
TEST_F(AutomationSession, FieldsAndSettingsAreReadAndWritten) {
    expectReplies({
        {R"({"cmd":"set","path":"/Timer","component":"FrameTrigger","field":"speed","value":2.5})", R"({"ok":true})"},
        {R"({"cmd":"get","path":"/Timer","component":"FrameTrigger","field":"speed"})", R"({"value":2.5})"},
        {R"({"cmd":"set","path":"/Timer","component":"FrameTrigger","field":"speed","value":"fast"})", R"({"ok":false})",
         "speed"},
        {R"({"cmd":"get","path":"/Timer","component":"Nothing","field":"x"})", R"({"ok":false})", "Nothing"},
        {R"({"cmd":"get","path":"/Timer","component":"FrameTrigger","field":"nope"})", R"({"ok":false})", "nope"},
        {R"({"cmd":"settings","key":"coins"})", R"({"ok":true,"key":"coins","present":false,"value":null})"},
        {R"({"cmd":"settings","key":"coins","value":25})", R"({"present":true,"value":25,"kind":"int"})"},
        {R"({"cmd":"settings","key":"volume","value":1,"kind":"float"})", R"({"value":1.0,"kind":"float"})"},
        {R"({"cmd":"settings","key":"name'; DROP TABLE x;--","value":"O'Hare"})", R"({"value":"O'Hare","kind":"string"})"},
        {R"({"cmd":"settings","key":"coins","value":3000000000})", R"({"ok":false})", "\"value\" must be from"},
    });
}

// A load is carried out at the end of the frame it steps: loading Second from frame 0 answers frame 1.
TEST_F(AutomationSession, ScenesLoadByNameOrIndexFromTheBuildListOnly) {
    expectReplies({
        {R"({"cmd":"load","name":"Second"})", R"({"ok":true,"name":"Second","index":1,"frame":1})"},
        {R"({"cmd":"find","path":"/Marker"})", R"({"exists":true})"},
        {R"({"cmd":"until","scene":"Second"})", R"({"ok":true,"frames":0})"},
        {R"({"cmd":"load","name":"Broken"})", R"({"ok":false,"name":"Second"})", "noSuchField"},
        {R"({"cmd":"load","name":"../scenes/Menu"})", R"({"ok":false})", "not a scene of the build list"},
        {R"({"cmd":"load","index":0})", R"({"ok":true,"name":"Menu","index":0})"},
        {R"({"cmd":"load","index":3})", R"({"ok":false})", "\"index\""},
    });
}

// A tap is delivered at the next frame's pointer events; the reply comes after that frame, so a tap
// at frame 0 answers frame 1, before the trigger has shown the Panel (its Close button stays hidden).
TEST_F(AutomationSession, TapsReachButtonsAndTextsAreRead) {
    expectReplies({
        {R"({"cmd":"text","path":"/Canvas/Label"})", R"({"ok":true,"text":"ready"})"},
        {R"({"cmd":"tap","path":"/Canvas/Button"})", R"({"ok":true,"frames":1,"frame":1})"},
        {R"({"cmd":"text","path":"/Canvas/Label"})", R"({"text":"clicked 1"})"},
        {R"({"cmd":"get","path":"/Canvas/Button","component":"ClickCounter","field":"clicks"})", R"({"value":1})"},
        {R"({"cmd":"until","text":"/Canvas/Label","equals":"clicked 1"})", R"({"ok":true,"frames":0})"},
        {R"({"cmd":"tap","path":"/Canvas/Panel/Close"})", R"({"ok":false})", "hidden"},
        {R"({"cmd":"tap","path":"/Canvas/Locked"})", R"({"ok":false})", "not interactable"},
        {R"({"cmd":"tap","path":"/Canvas/Row"})", R"({"ok":false})", "no Button"},
        {R"({"cmd":"text","path":"/Canvas/Row"})", R"({"ok":false})", "has no Text"},
        {R"({"cmd":"until","text":"/Canvas/Label","equals":"clicked 9","frames":2})", R"({"ok":false,"frames":2})",
         "within 2 frames"},
    });
}

// Keys, the pointer and the truck's controls; a headless menu has no truck and draws nothing.
TEST_F(AutomationSession, InputCommandsOnAHeadlessMenu) {
    expectReplies({
        {R"({"cmd":"key","name":"space","action":"press"})", R"({"ok":true,"key":"space"})"},
        {R"({"cmd":"key","name":"hyperspace"})", R"({"ok":false})", "hyperspace"},
        {R"({"cmd":"pointer","x":10,"y":20,"action":"down"})", R"({"ok":true})"},
        {R"({"cmd":"pointer","x":10,"action":"down"})", R"({"ok":false})", "\"y\""},
        {R"({"cmd":"screenshot","file":"/tmp/never.png"})", R"({"ok":false})", "nothing is drawn headless"},
        {R"({"cmd":"drive","throttle":1})", R"({"ok":false})", "no player vehicle"},
        {R"({"cmd":"drive","steer":2})", R"({"ok":false})", "\"steer\" must be from -1 to 1"},
    });
}

// Malformed and unknown requests answer an error and the game goes on: none of them runs a frame,
// so the plain `step` after them (one frame by default) answers frame 1.
TEST_F(AutomationSession, MalformedRequestsAnswerTheReasonAndTheGameGoesOn) {
    expectReplies({
        {R"(not json)", R"({"ok":false})", "not JSON"},
        {R"({"cmd":"step",)", R"({"ok":false})", "not JSON"},
        {R"([1,2])", R"({"ok":false})", "JSON object"},
        {R"({"id":9})", R"({"ok":false,"id":9})", "\"cmd\""},
        {R"({"cmd":"fly","id":[1]})", R"({"ok":false,"id":[1]})", "unknown command 'fly'"},
        {R"({"cmd":"step","frames":"two"})", R"({"ok":false})", "\"frames\" must be a whole number"},
        {R"({"cmd":"step","frames":-1})", R"({"ok":false})", "\"frames\" must be from 0"},
        {R"({"cmd":"step","frames":2.5})", R"({"ok":false})", "whole number"},
        {R"({"cmd":"run"})", R"({"ok":false})", "missing argument \"seconds\""},
        {R"({"cmd":"until"})", R"({"ok":false})", "needs a condition"},
        {R"({"cmd":"until","active":"/A","gone":"/B"})", R"({"ok":false})", "one condition"},
        {R"({"cmd":"until","active":7})", R"({"ok":false})", "string"},
        {R"({"cmd":"random","values":[1,"x"]})", R"({"ok":false})", "\"values\"[1]"},
        {R"({"cmd":"step"})", R"({"ok":true,"frames":1,"frame":1})"},
    });
}

/// `inner` wrapped in `depth` arrays: [[[...]]].
std::string nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Hostile and careless requests: each answers one line with the reason, changes nothing it should
// not, and the game goes on.
TEST_F(AutomationTest, BadInputIsRefusedWithTheReason) {
    struct Bad {
        std::string request;
        const char* errorHas;
    };
    const std::string deep = nested(100000);
    const std::vector<Bad> cases = {
        {R"({"cmd":"time","x":1e400})", "too large for a double"},
        {R"({"cmd":"step","frames":1e400})", "number overflow parsing '1e400'"},
        {R"({"cmd":"time","id":)" + deep + "}", "nests deeper than 32 levels"},
        {R"({"cmd":"step","frames":)" + deep + "}", "nests deeper than 32 levels"},
        {R"({"cmd":"ads","configure":)" + deep + "}", "nests deeper than 32 levels"},
        {R"({"cmd":"set","path":"/Timer","component":"FrameTrigger","field":"speed","value":)" + deep + "}",
         "nests deeper than 32 levels"},
        {R"({"cmd":"step","frames":)" + nested(31) + "}", "\"frames\" must be a whole number"},
        {R"({"cmd":"set","path":"/Timer","component":"FrameTrigger","field":"speed","value":1e39})",
         "from -3.4e38 to 3.4e38 (a float), found 1e+39"},
        {R"({"cmd":"set","path":"/Timer","component":"Transform","field":"position","value":[0,1e39,0]})",
         "Transform.position[1] must be from -3.4e38 to 3.4e38"},
        {R"({"cmd":"pointer","x":1e300,"y":0})", "\"x\" must be from -3.4e38 to 3.4e38"},
        {R"({"cmd":"settings","key":"volume","value":1e300})", "must be from -3.4e38 to 3.4e38"},
        {R"({"cmd":"random","values":[1,-1e300]})", "\"values\"[1] must be from -3.4e38"},
        {R"({"cmd":"step","frmes":10})", "step: unknown argument \"frmes\" (step takes frames)"},
        {R"({"cmd":"time","frames":10})", "time takes no arguments"},
        {R"({"cmd":"find","path":"/Timer","pth":"/x"})", "(find takes path)"},
        {R"({"cmd":"settings","key":"k","valu":1})", "(settings takes key, value, kind)"},
        {R"({"cmd":"screenshot","file":"/tmp/shot.png\u0000.txt"})", "must not contain a NUL"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 120));
        const Json reply = send(c.request);
        ASSERT_EQ(reply["ok"], false) << reply.dump().substr(0, 400);
        EXPECT_NE(reply["error"].get<std::string>().find(c.errorHas), std::string::npos) << reply["error"];
    }
    // Nothing above ran a frame, moved the timer or stored a value.
    const Json after = send(R"({"cmd":"time"})");
    EXPECT_EQ(after["frame"], 0);
    EXPECT_EQ(send(R"({"cmd":"get","path":"/Timer","component":"FrameTrigger","field":"speed"})")["value"], 0.5);
    EXPECT_EQ(send(R"({"cmd":"get","path":"/Timer","component":"Transform","field":"position"})")["value"],
              Json::parse("[0,0,0]"));
    EXPECT_EQ(send(R"({"cmd":"settings","key":"volume"})")["present"], false);
    EXPECT_EQ(send(R"({"cmd":"random","values":[7]})")["queued"], 1) << "nothing was queued by the refused line";
}

TEST_F(AutomationTest, AnAdvertEventKeepsItsOwnKindBesideTheEventKind) {
    send(R"({"cmd":"events"})");
    program_->engine().events().emit("requested", {{"network", std::string("primary")}, {"kind", std::string("banner")}});
    program_->engine().events().emit("note", {{"frame", std::int64_t{99}}});
    const Json events = send(R"({"cmd":"events"})")["events"];
    ASSERT_EQ(events.size(), 2u) << events;
    EXPECT_EQ(events[0]["kind"], "requested");
    EXPECT_EQ(events[0]["adKind"], "banner");
    EXPECT_EQ(events[0]["network"], "primary");
    EXPECT_EQ(events[1]["frame"], 0);
    EXPECT_EQ(events[1]["fieldFrame"], 99);
}

TEST_F(AutomationTest, SettingsWrittenThroughAutomationAreInTheStore) {
    send(R"({"cmd":"settings","key":"level_pass","value":7})");
    EXPECT_EQ(program_->settings().getInt("level_pass", 0), 7);
    program_->settings().setString("greeting", "hi");
    EXPECT_EQ(send(R"({"cmd":"settings","key":"greeting"})")["value"], "hi");
}

TEST_F(AutomationTest, AWriteTheStoreCannotSaveAnswersTheReasonAndTheGameKeepsTheValue) {
    sqlite3* other = nullptr;  // another process holding the store
    ASSERT_EQ(sqlite3_open(program_->settings().file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Json failed = send(R"({"cmd":"settings","key":"coins","value":9,"id":3})");
    EXPECT_EQ(failed["ok"], false);
    EXPECT_EQ(failed["id"], 3);
    const std::string error = failed["error"];
    EXPECT_NE(error.find("settings: cannot save 'coins' to " + program_->settings().file().string()), std::string::npos)
        << error;
    EXPECT_NE(error.find("database is locked"), std::string::npos) << error;
    EXPECT_EQ(failed["value"], 9) << "the reply says what the game now reads";
    EXPECT_EQ(send(R"({"cmd":"settings","key":"coins"})")["value"], 9);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(send(R"({"cmd":"settings","key":"gems","value":1})")["ok"], true);
    std::string why;
    auto reopened = engine::Settings::open(data_.path(), &why);
    ASSERT_TRUE(reopened) << why;
    EXPECT_EQ(reopened->getInt("coins", 0), 9) << "saved with the next write that succeeded";
}

TEST_F(AutomationTest, LogLinesAreReadOnce) {
    send(R"({"cmd":"log"})");
    send(R"({"cmd":"step","frames":3})");
    const Json first = send(R"({"cmd":"log"})");
    ASSERT_EQ(first["lines"].size(), 1u) << first;
    EXPECT_EQ(first["lines"][0], (Json{{"level", "info"}, {"text", "trigger: fired"}}));
    EXPECT_TRUE(send(R"({"cmd":"log"})")["lines"].empty());
}

TEST_F(AutomationTest, QuitStopsTheGameAndFurtherStepsRunNoFrames) {
    EXPECT_FALSE(automation_->quitRequested());
    EXPECT_TRUE(send(R"({"cmd":"quit"})")["ok"]);
    EXPECT_TRUE(automation_->quitRequested());
    EXPECT_EQ(send(R"({"cmd":"step","frames":5})")["frames"], 0);
}

TEST_F(AutomationTest, TheSameSeedAndCommandsGiveTheSameDraw) {
    send(R"({"cmd":"step","frames":3})");
    const Json drawn = send(R"({"cmd":"get","path":"/Timer","component":"FrameTrigger","field":"drawn"})")["value"];
    TearDown();
    SetUp();
    send(R"({"cmd":"step","frames":3})");
    EXPECT_EQ(send(R"({"cmd":"get","path":"/Timer","component":"FrameTrigger","field":"drawn"})")["value"], drawn);
}

// The table the program answers from: every group's commands, each name once, in the list that
// error replies give.
TEST_F(AutomationTest, TheCommandTableGivesEveryNameOnce) {
    namespace automation = app::automation;
    std::size_t listed = 0;
    for (const automation::CommandGroup& g : automation::commandGroups()) {
        EXPECT_FALSE(g.commands.empty()) << g.name;
        listed += g.commands.size();
    }
    const std::vector<automation::Command> table = automation::commandTable(automation::commandGroups());
    EXPECT_EQ(table.size(), listed);
    std::set<std::string> names;
    std::string joined;
    for (const automation::Command& c : table) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name << " is given twice";
        joined += (joined.empty() ? "" : ", ") + std::string(c.name);
    }
    EXPECT_EQ(automation_->commandList(), joined);
    for (const char* documented : {"step", "until", "tap", "settings", "events", "screenshot", "quit"})
        EXPECT_EQ(names.count(documented), 1u) << documented;
}

void answersNothing(app::automation::Context&, const app::automation::Request&, app::automation::Json&) {}

// A name given twice would leave one command unreachable: building the table stops with one line
// naming the command and both groups.
TEST(CommandTable, ANameGivenTwiceStopsTheTableNamingItAndBothGroups) {
    namespace automation = app::automation;
    const automation::Command clock[] = {{"step", answersNothing}, {"time", answersNothing}};
    const automation::Command world[] = {{"tree", answersNothing}, {"step", answersNothing}};
    const automation::Command ui[] = {{"tap", answersNothing}, {"tap", answersNothing}};
    struct Case {
        std::vector<automation::CommandGroup> groups;
        const char* message;  // null: the table is built
    };
    const std::vector<Case> cases = {
        {{{"clock", clock}, {"world", world}},
         "automation: the command 'step' is in the clock commands and again in the world commands; each name must "
         "be given once"},
        {{{"clock", clock}, {"ui", ui}},
         "automation: the command 'tap' is in the ui commands and again in the ui commands; each name must be given "
         "once"},
        {{{"clock", clock}, {"ui", std::span(ui, 1)}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups.back().name);
        try {
            const auto table = automation::commandTable(c.groups);
            EXPECT_EQ(c.message, nullptr) << "built a table of " << table.size();
            EXPECT_EQ(table.size(), 3u);
        } catch (const std::logic_error& e) {
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

struct StartCase {
    const char* what;
    const char* scene;
    bool emptyContent;
    bool badCommandLine;
    const char* messageHas;
};

TEST_F(AutomationTest, ContentFilesAreReadFromTheFolderTheScenesCameFrom) {
    const testsupport::ScopedEnv noOverride("TOVREN_CONTENT", std::nullopt);  // it would name the folder itself
    EXPECT_EQ(engine::os::contentFolder(), kContent);
}

TEST(ProgramStart, FailuresSayWhatAndWhere) {
    const std::vector<StartCase> cases = {
        {"unknown first scene", "Nowhere", false, true, "'Nowhere' is not a scene of the build list (Menu, Second, Broken)"},
        {"a broken first scene", "Broken", false, false, "noSuchField"},
        {"a content folder without a build list", "", true, false, "build.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir data("tovren-app"), empty("tovren-content");
        app::ProgramConfig config;
        config.beforeFirstScene = apptest::registerTestComponents;
        config.contentFolder = c.emptyContent ? empty.path() : kContent;
        config.dataFolder = data.path();
        config.scene = c.scene;
        app::StartError error;
        EXPECT_FALSE(app::Program::start(config, error));
        EXPECT_EQ(error.badCommandLine, c.badCommandLine);
        EXPECT_NE(error.message.find(c.messageHas), std::string::npos) << error.message;
        EXPECT_EQ(error.message.find('\n'), std::string::npos) << error.message;
        EXPECT_EQ(engine::Engine::tryCurrent(), nullptr) << "a failed start leaves no engine behind";
    }
}

}  // namespace
