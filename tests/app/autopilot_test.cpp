// The autopilot through the automation protocol: in the shipped test yard it follows the yard's
// route over the ramps to the drop-off with every crate, steering and braking only through the
// truck's control value; from the menu, `play` starts a level as its button does and the autopilot
// drives it to its complete panel.
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

#include "app/harness/autopilot_run.h"
#include "app/protocol/automation.h"
#include "app/shell/program.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "tests/app/program_fixture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

namespace {

using Json = nlohmann::json;

// Starts a program on its own data folder and talks to it only in protocol requests, apart from
// the few tests that reach into the engine directly. A derived fixture picks the scene through the
// constructor, which has to happen before SetUp copies it into the config.
class AutopilotProgramTest : public apptest::ProgramTest {
protected:
    explicit AutopilotProgramTest(std::string scene = {}) : scene_(std::move(scene)) {}
    void SetUp() override {
        app::ProgramConfig config;
        config.dataFolder = data_.path();
        config.scene = scene_;
        start(config);
    }
    // The request goes through text both ways, as it would for an outside client; a reply that is
    // not JSON throws and fails the test.
    Json send(const Json& request) { return Json::parse(automation_->handle(request.dump())); }
    // Uses EXPECT because an ASSERT returns without a value and so does not compile in a function
    // that returns one.
    glm::vec3 position(const std::string& path) {
        const Json r = send({{"cmd", "get"}, {"path", path}, {"component", "Transform"}, {"field", "worldPosition"}});
        EXPECT_TRUE(r["ok"].get<bool>()) << r;
        return {r["value"][0].get<float>(), r["value"][1].get<float>(), r["value"][2].get<float>()};
    }

    /// Crates the cargo watch counts now, and the crates the scene holds on the bed by their tags.
    std::pair<int, int> countedAndOnTheBed() {
        const Json info = send({{"cmd", "levelInfo"}});
        EXPECT_TRUE(info["ok"].get<bool>()) << info;
        int onBed = 0;
        // A std::function held by name lets the lambda call itself; an auto lambda cannot be named
        // inside its own initializer.
        const std::function<void(const Json&)> walk = [&](const Json& objects) {
            for (const Json& o : objects) {
                // An inactive object is not counted itself, but its children are still walked, and
                // each is judged by its own active flag.
                if (o["active"].get<bool>() && (o["tag"] == "smallCrate" || o["tag"] == "largeCrate")) ++onBed;
                walk(o["children"]);
            }
        };
        walk(send({{"cmd", "tree"}})["objects"]);
        // A reply without a crate count gives -999, which cannot equal the tree's count because
        // that starts at zero and only grows.
        return {info.value("crates", -999), onBed};
    }

    std::string scene_;
    testsupport::TempDir data_{"tovren-autopilot"};
};

class AutopilotYardTest : public AutopilotProgramTest {
protected:
    AutopilotYardTest() : AutopilotProgramTest("Yard") {}
};

using PlayCommandTest = AutopilotProgramTest;

// Drives the yard at full care, checks the road, the progress and the cargo near the end, then
// switches the autopilot off and checks that the controls are let go.
TEST_F(AutopilotYardTest, CarefulDriveKeepsToTheRoadAndEveryCrate) {
    Json on = send({{"cmd", "autopilot"}, {"care", 1}});
    ASSERT_TRUE(on["ok"].get<bool>()) << on;
    EXPECT_TRUE(on["engaged"].get<bool>());
    float widest = 0.f;
    Json status;
    // Each pass runs 60 frames, taken as one second, so the drive gets at most 2400 frames. The
    // sideways position is sampled once a pass, not on every frame.
    for (int second = 0; second < 40; ++second) {
        send({{"cmd", "step"}, {"frames", 60}});
        const glm::vec3 truck = position("/Hauler");
        widest = std::max(widest, std::abs(truck.x));
        // Without care or off the command changes nothing and only reports, so it can be asked for
        // on each pass.
        status = send({{"cmd", "autopilot"}});
        // Stops short of the end of the 160 long route, so that the autopilot is still driving
        // when its status is checked.
        if (truck.z > 155.f) break;
    }
    EXPECT_TRUE(status["driving"].get<bool>()) << status;
    EXPECT_NEAR(status["routeLength"].get<double>(), 160.0, 1e-3);
    EXPECT_GT(status["progress"].get<double>(), 0.95) << status;
    EXPECT_LT(widest, 1.5f) << "between the kerbs, 4.3 m either side";
    const glm::vec3 truck = position("/Hauler");
    // Needed because the loop also ends when its 40 passes run out, wherever the truck is by then.
    EXPECT_GT(truck.z, 150.f) << "reached the drop-off within 40 s";
    // The hauler's own cargo: its crate set, each crate tagged by the bed's watch.
    engine::World& world = program_->engine().world();
    std::vector<engine::SceneObject*> crates;
    // The last two tags are gathered as well, so a crate that has changed to one of them fails the
    // tag check below instead of dropping out of the list unnoticed.
    for (const char* tag : {"smallCrate", "largeCrate", "sMissing", "largeMissing"})
        for (engine::SceneObject* c : world.findAllWithTag(tag)) crates.push_back(c);
    // Keeps the loop below from passing on an empty list.
    ASSERT_GE(crates.size(), 3u);
    for (engine::SceneObject* c : crates) {
        const glm::vec3 crate = c->transform().position();
        EXPECT_TRUE(c->compareTag("smallCrate") || c->compareTag("largeCrate")) << c->path() << " is " << c->tag();
        // Measured from the truck's own position: a crate must be within 3 of it and, by the next
        // check, more than 1 above it.
        EXPECT_LT(glm::length(crate - truck), 3.f) << c->path() << " is no longer on the bed";
        EXPECT_GT(crate.y, truck.y + 1.f) << c->path();
    }
    // The status comes from the last pass of the loop and no frame has run since, so it describes
    // the same moment as the crates.
    EXPECT_EQ(status["cratesRiding"], crates.size());

    // Off: the pedals and the steering are let go, and the truck rolls to a stop on its own.
    const Json off = send({{"cmd", "autopilot"}, {"off", true}});
    EXPECT_FALSE(off["engaged"].get<bool>()) << off;
    // Frames run before the control value is read, so the zeros below are what the truck still
    // holds afterwards, not just what the reply promised.
    send({{"cmd", "step"}, {"frames", 2}});
    EXPECT_FALSE(send({{"cmd", "autopilot"}})["engaged"].get<bool>());
    const Json control = send({{"cmd", "get"}, {"path", "/Hauler"}, {"component", "VehicleController"}, {"field", "control"}});
    ASSERT_TRUE(control["ok"].get<bool>()) << control;
    EXPECT_EQ(control["value"]["throttle"], 0.0) << control;
    EXPECT_EQ(control["value"]["steer"], 0.0) << control;
}

// One request each for a number out of range, a wrong type and two arguments that exclude each
// other. The final status query shows that a refused request does not engage the autopilot
// halfway.
TEST_F(AutopilotYardTest, BadArgumentsSayWhatIsWrong) {
    struct Case {
        Json request;
        const char* says;
    } cases[] = {
        {{{"cmd", "autopilot"}, {"care", 1.5}}, "\"care\" must be from 0 to 1, got 1.5"},
        {{{"cmd", "autopilot"}, {"care", "gentle"}}, "\"care\" must be a number"},
        {{{"cmd", "autopilot"}, {"care", 0.5}, {"off", true}}, "not both"},
    };
    for (const Case& c : cases) {
        const Json r = send(c.request);
        EXPECT_FALSE(r["ok"].get<bool>()) << c.request;
        EXPECT_NE(r["error"].get<std::string>().find(c.says), std::string::npos) << r;
    }
    EXPECT_FALSE(send({{"cmd", "autopilot"}})["engaged"].get<bool>()) << "nothing was switched on";
}

// The shipped types refuse numbers they cannot work with, from a scene file or through `set`
// alike, and keep the value they had; a path is quoted whole, whatever bytes it holds.
TEST_F(AutopilotYardTest, NumbersThatCannotWorkAreRefusedAndTheFieldKept) {
    struct Case {
        const char* path;
        const char* component;
        const char* field;
        Json value;
        const char* says;
    };
    // The first waypoint is valid and only the second one's first coordinate is too large, so the
    // error has to name index [1][0] and not just the field.
    const Json far = Json::parse("[[0, 0, 0], [1e30, 0, 0]]");
    // Zero is refused as well as negative numbers, and the mass of -1500 also checks that the
    // message quotes the value it found.
    const std::vector<Case> cases = {
        {"/Hauler", "Rigidbody", "mass", 0, "field 'mass': expected more than 0"},
        {"/Hauler", "Rigidbody", "mass", -1500, "found -1500"},
        {"/Ground", "BoxCollider", "size", Json::parse("[200, 0, 200]"), "field 'size[1]': expected more than 0"},
        {"/Hauler/WheelFL", "VehicleWheel", "radius", -0.45, "field 'radius': expected more than 0"},
        {"/Route", "LevelRoute", "waypoints", far, "field 'waypoints[1][0]': expected a coordinate from -1e6 to 1e6"},
        {"/Route", "LevelRoute", "slowStretches", Json::parse(R"([{"from": 10, "to": 30, "speed": 0}])"),
         "expected more than 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        const Json get = {{"cmd", "get"}, {"path", c.path}, {"component", c.component}, {"field", c.field}};
        // Read before the attempt, so the last check in the loop can show that the refused value
        // left the field as it was.
        const Json before = send(get);
        ASSERT_TRUE(before["ok"].get<bool>()) << before;
        // The set request reuses the path, component and field of the get, so both are sure to
        // address the same value.
        Json set = get;
        set["cmd"] = "set";
        set["value"] = c.value;
        const Json r = send(set);
        EXPECT_FALSE(r["ok"].get<bool>()) << r;
        EXPECT_NE(r.value("error", "").find(c.says), std::string::npos) << r;
        EXPECT_EQ(send(get)["value"], before["value"]);
    }
    // The length is given because a string built from the bare literal would end at the zero byte
    // and name /Hauler, which exists. It is 7 characters for /Hauler, 1 for the zero byte and 8
    // for /Chassis, 16 in all. The reply must show the zero byte in escaped form.
    const Json nul = send({{"cmd", "get"}, {"path", std::string("/Hauler\0/Chassis", 16)}, {"component", "Transform"},
                           {"field", "position"}});
    EXPECT_EQ(nul.value("error", ""), "get: no object at '/Hauler\\u0000/Chassis'") << nul;
}

// Level 12 of the table is found in the second scene as local level 1, and the stored selection
// counts from zero, so 12 is saved as 11.
TEST_F(PlayCommandTest, StartsTheLevelAsItsButtonDoesAndTheAutopilotDrivesItHome) {
    const Json r = send({{"cmd", "play"}, {"number", 12}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r;
    EXPECT_EQ(r["scene"], "level_builder_2");
    EXPECT_EQ(r["localLevel"], 1);
    EXPECT_EQ(send({{"cmd", "settings"}, {"key", "level_select"}})["value"], 11);
    send({{"cmd", "step"}, {"frames", 2}});
    EXPECT_EQ(send({{"cmd", "scene"}})["name"], "level_builder_2");

    ASSERT_TRUE(send({{"cmd", "autopilot"}, {"care", 1}})["ok"].get<bool>());
    // Runs until the panel becomes active, for at most 6000 frames, which is 100 seconds at 60
    // frames a second. The progress check afterwards shows the panel came up at the end of the
    // route and not early.
    const Json done = send({{"cmd", "until"}, {"active", "/LevelUI/Panels/LevelCompletePanel"}, {"frames", 6000}});
    EXPECT_TRUE(done["ok"].get<bool>()) << done;
    const Json status = send({{"cmd", "autopilot"}});
    EXPECT_GT(status["progress"].get<double>(), 0.95) << status;
}

TEST_F(PlayCommandTest, TheFirstLevelsHintShowsOnlyWhereSpaceBrakes) {
    // Two frames run first, so the HUD is read after the newly started scene has had time to
    // update. Existence is checked on its own, because a missing hint would otherwise look the
    // same as a hidden one.
    auto hintShown = [&] {
        send({{"cmd", "step"}, {"frames", 2}});
        const Json r = send({{"cmd", "find"}, {"path", "/LevelUI/HUD/Hint"}});
        EXPECT_TRUE(r["exists"].get<bool>()) << r;
        return r.value("active", false);
    };
    ASSERT_TRUE(send({{"cmd", "play"}, {"number", 1}})["ok"].get<bool>());
    EXPECT_TRUE(hintShown()) << "level 1 shows its hint";
    // An older room: space moves on to the next room there and the handbrake is another key.
    ASSERT_TRUE(send({{"cmd", "load"}, {"name", "final_level_01"}})["ok"].get<bool>());
    EXPECT_FALSE(hintShown()) << "the hint's keys are not this room's";
}

TEST_F(PlayCommandTest, ANumberOutsideTheTableIsRefused) {
    // 0 and 31 are the nearest numbers outside the table of 30 levels, and the string checks the
    // type. Each error must name the argument at fault.
    for (const Json& number : {Json(0), Json(31), Json("one")}) {
        const Json r = send({{"cmd", "play"}, {"number", number}});
        EXPECT_FALSE(r["ok"].get<bool>()) << r;
        EXPECT_NE(r["error"].get<std::string>().find("\"number\""), std::string::npos) << r;
    }
    EXPECT_EQ(send({{"cmd", "scene"}})["name"], "Menu") << "nothing was loaded";
}

TEST_F(PlayCommandTest, EveryLevelStartedOrLoadedCountsOnlyItsOwnCrates) {
    // `play` and `load` leave the level being played as the game's own ways out do: the next
    // level's watch counts its own crates, not these on top of the last level's.
    const Json steps[] = {
        {{"cmd", "play"}, {"number", 1}},  {{"cmd", "play"}, {"number", 1}},
        {{"cmd", "load"}, {"name", "level_builder_1"}}, {{"cmd", "load"}, {"name", "level_builder_2"}},
        {{"cmd", "load"}, {"name", "level_builder_1"}}, {{"cmd", "play"}, {"number", 12}},
        {{"cmd", "play"}, {"number", 3}},
    };
    // All the steps run in one program, so crates left over from one level would show up in the
    // next count. They cover replaying a level, loading over a played one, changing scenes both
    // ways and playing after a load.
    for (const Json& step : steps) {
        SCOPED_TRACE(step.dump());
        const Json r = send(step);
        ASSERT_TRUE(r["ok"].get<bool>()) << r;
        send({{"cmd", "step"}, {"frames", 10}});  // the crates enter the bed on the first physics step
        const auto [counted, onBed] = countedAndOnTheBed();
        // Without this, a level whose crates failed to appear would pass as zero equal to zero.
        EXPECT_GT(onBed, 0);
        EXPECT_EQ(counted, onBed);
    }
}

// Runs on a full copy of the content in which the level 1 scene is replaced by a broken one. It is
// a copy and not links, so overwriting the scene leaves the original alone.
class DamagedLevelTest : public apptest::ProgramTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::copy(app::Program::defaultContentFolder(), content_.path(), fs::copy_options::recursive);
        // The text is valid JSON with an unknown component type, so the load gets past parsing and
        // fails on the type, whose name the test then looks for in the error.
        std::ofstream(content_.path() / "scenes" / "level_builder_1.json") << "{\"objects\": [{\"name\": \"Broken\", \"components\": [{\"type\": \"NoSuchType\"}]}]}";
        app::ProgramConfig config;
        config.contentFolder = content_.path();
        config.dataFolder = data_.path();
        start(config);
        // The load is meant to fail here, so the log's echo is switched off once the program is
        // up.
        program_->engine().log().setEcho(false);
    }
    Json send(const Json& request) { return Json::parse(automation_->handle(request.dump())); }

    testsupport::TempDir content_{"tovren-damaged"};
    testsupport::TempDir data_{"tovren-autopilot"};
};

// The error must carry both the scene's name and the underlying cause, and the failed load must
// leave the menu as the current scene.
TEST_F(DamagedLevelTest, PlayingALevelWhoseSceneDoesNotLoadAnswersTheReason) {
    const Json r = send({{"cmd", "play"}, {"number", 1}});
    ASSERT_FALSE(r["ok"].get<bool>()) << r;
    const std::string error = r["error"].get<std::string>();
    EXPECT_NE(error.find("'level_builder_1' did not load"), std::string::npos) << error;
    EXPECT_NE(error.find("NoSuchType"), std::string::npos) << "the load's own reason: " << error;
    EXPECT_EQ(send({{"cmd", "scene"}})["name"], "Menu") << "the menu is still there";
}

// A run that keeps one picture draws one frame: the frames of the drive run as headless, and the
// last frame before the finish shot is drawn in its drawing step.
class FinishShotTest : public AutopilotProgramTest {
protected:
    // Replaces the base SetUp, because the display mode has to be in the config before the program
    // starts.
    void SetUp() override {
        app::ProgramConfig config;
        config.dataFolder = data_.path();
        config.display = app::Display::Captures;
        start(config);
    }
};

// Drives level 1 with a finish picture requested and counts the drawn frames: one for the whole
// run, although the clock has counted many more.
TEST_F(FinishShotTest, TheDriveRunsUndrawnAndOnlyThePictureIsDrawn) {
    app::AutopilotRun run;
    run.level = 1;
    run.finishShot = (data_.path() / "finish.png").string();
    std::ostringstream out, progress;
    ASSERT_EQ(app::runAutopilot(*program_, run, out, progress), 0) << out.str() << progress.str();
    EXPECT_NE(out.str().find("level 1: complete"), std::string::npos) << out.str();
    EXPECT_TRUE(std::filesystem::exists(run.finishShot)) << out.str();
    // Valid to look at only until the next frame runs, so the checks further down ask for the
    // current renderer again instead of reusing this pointer.
    const engine::render::Renderer* renderer = engine::render::Renderer::current();
    ASSERT_TRUE(renderer) << "the renderer stays in until the next frame, for captures";
    EXPECT_EQ(renderer->framesDrawn(), 1) << "of " << program_->engine().clock().frameCount << " frames";

    // A frame with no drawing asked for takes the renderer out, and drawNow then brings it back.
    program_->fixedFrame();
    EXPECT_EQ(engine::render::Renderer::current(), nullptr) << "a frame nobody asked to draw leaves it out";
    program_->drawNow();
    ASSERT_TRUE(engine::render::Renderer::current());
    program_->drawNow();
    // The count goes from 1 to 2: it carries on from the finish picture although the renderer was
    // out in between, and the second drawNow adds nothing because no new frame has run.
    EXPECT_EQ(engine::render::Renderer::current()->framesDrawn(), 2) << "the frame is drawn once, however often asked";
}

}  // namespace
