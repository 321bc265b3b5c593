// A level as the built executable plays it: headless over the automation protocol, the stored truck
// starts on its start point and `drive` takes it to the drop-off; in a window, the player pauses,
// resumes and restarts through the window's pointer and drives with the keyboard.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "tests/e2e/process.h"
#include "tests/e2e/script.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;
using e2e::Replies;
using e2e::Script;

using e2e::find;
using e2e::isolated;
using e2e::pointer;
using e2e::step;
Json cmd(const char* name) { return {{"cmd", name}}; }
// Straight-line distance over three coordinates, so (0, 3, 0) against (0, 0, 4) gives 5. Both
// arguments must be arrays of at least three numbers.
double near(const Json& a, const Json& b) {
    double d = 0;
    for (std::size_t i = 0; i < 3; ++i) d += (a[i].get<double>() - b[i].get<double>()) * (a[i].get<double>() - b[i].get<double>());
    return std::sqrt(d);
}

const std::string kPanels = "/LevelUI/Panels";

// The whole script is sent as one input and the replies are checked afterwards by id, so no step
// can depend on an earlier answer.
TEST(LevelPlay, TheStoredTruckStartsOnItsStartPointAndDriveTakesItToTheDropOff) {
    testsupport::TempDir home("tovren-e2e"), data("tovren-e2e-data");
    Script s;
    // The truck is chosen before the load because the level setup places the stored one. The first
    // levelInfo must come before any step, or physics would already have moved the truck; the
    // second comes after 30 steps, when the crates have been counted.
    s.add("truck", {{"cmd", "settings"}, {"key", "vehicle_select"}, {"value", 1}})
        .add("load", {{"cmd", "load"}, {"name", "level_builder_1"}})
        .add("start", cmd("levelInfo"))  // as the level setup left it, before any physics step
        .add("settle", step(30))
        .add("counted", cmd("levelInfo"))
        .add("go", {{"cmd", "drive"}, {"throttle", 0.45}})
        .add("arrive", {{"cmd", "until"}, {"active", kPanels + "/LevelCompletePanel"}, {"frames", 4000}})
        .add("end", cmd("levelInfo"))
        .add("pass", {{"cmd", "settings"}, {"key", "level_pass"}})
        .add("events", cmd("events"));
    // A fresh data directory keeps the truck choice and level pass of earlier runs out of this
    // one.
    const auto r = e2e::runTovren({"--headless", "--automation", "--data-dir", data.path().string()}, s.text(),
                                  isolated(home), 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Replies out(r.out);
    // A refused command answers without these members; stop before reading them.
    for (const char* id : {"start", "counted", "end"})
        ASSERT_TRUE(out[id].contains("truck") && out[id].contains("goal")) << id;
    ASSERT_TRUE(out["events"].contains("events"));
    const Json& start = out["start"];
    EXPECT_EQ(start["truck"]["path"], "/Scout") << "the stored truck, index 1";
    // The truck is set down 0.8 above the start point: a point at height 2 expects the truck at
    // 2.8, with x and z unchanged.
    const Json lifted = {start["start"]["position"][0], start["start"]["position"][1].get<double>() + 0.8,
                         start["start"]["position"][2]};
    EXPECT_LT(near(start["truck"]["position"], lifted), 1e-3) << start;
    const Json& counted = out["counted"];
    EXPECT_GT(counted["crates"].get<int>(), 0) << "its crates counted in";
    EXPECT_EQ(counted["armed"], true);

    const Json& end = out["end"];
    EXPECT_EQ(end["finished"], true);
    EXPECT_LT(near(end["truck"]["position"], end["goal"]["position"]), 6.0) << end;
    // Small and large crates are delivered under separate counts, so only their sum can match the
    // number counted in at the start.
    EXPECT_EQ(end["delivered"]["small"].get<int>() + end["delivered"]["large"].get<int>(), counted["crates"].get<int>())
        << "driven gently, every crate arrives";
    EXPECT_EQ(out["pass"]["value"], 1);
    // Exactly one event is expected: finishing must not be announced again on a later frame.
    int complete = 0;
    for (const Json& e : out["events"]["events"]) complete += e["kind"] == "levelComplete";
    EXPECT_EQ(complete, 1);
}

// Presses through the window (SDL's offscreen window): the pause button in the top-right corner,
// then the pause panel's buttons in the middle of the screen.
TEST(LevelPlay, InAWindowThePlayerPausesResumesRestartsAndDrivesWithTheKeys) {
    testsupport::TempDir home("tovren-e2e"), data("tovren-e2e-data");
    // Window coordinates with y growing downwards. The pause button is at (1210, 70); around the
    // centre (640, 360), resume lies 30 above at y 330 and restart 58 below at y 418.
    const double pauseX = 1280 - 70, pauseY = 70, panelX = 640, resumeY = 360 - 30, restartY = 360 + 58;
    // Press and release each get a frame of their own, so the interface sees two separate changes.
    // The prefix keeps reply ids distinct, which is why the second pause is called "pause2".
    auto press = [](Script& s, const std::string& id, double x, double y) {
        s.add(id + "Down", pointer(x, y, "down")).add(id + "S1", step(1)).add(id + "Up", pointer(x, y, "up")).add(id + "S2", step(1));
    };
    Script s;
    s.add("settle", step(30)).add("before", cmd("levelInfo"));
    press(s, "pause", pauseX, pauseY);
    s.add("paused", find(kPanels + "/PausePanel")).add("pausedTime", cmd("time"));
    press(s, "resume", panelX, resumeY);
    s.add("resumed", find(kPanels + "/PausePanel")).add("resumedTime", cmd("time"));
    // The key stays down through all 90 steps and is released before the position is read.
    s.add("keyDown", {{"cmd", "key"}, {"name", "up"}, {"action", "press"}})
        .add("drive", step(90))
        .add("keyUp", {{"cmd", "key"}, {"name", "up"}, {"action", "release"}})
        .add("driven", cmd("levelInfo"));
    press(s, "pause2", pauseX, pauseY);
    press(s, "restart", panelX, restartY);
    // The loading panel is looked up straight after the press, while the restart is still under
    // way; the 70 steps then let the level come back.
    s.add("loading", find(kPanels + "/LoadingPanel"))
        .add("wait", step(70))
        .add("again", cmd("levelInfo"))
        .add("events", cmd("events"));
    auto env = isolated(home);
    // SDL's offscreen driver gives the program a window without needing a display.
    env.emplace_back("SDL_VIDEODRIVER", "offscreen");
    const auto r = e2e::runTovren({"--automation", "--scene", "level_builder_1", "--data-dir", data.path().string()},
                                  s.text(), env, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Replies out(r.out);
    for (const char* id : {"before", "driven", "again"}) ASSERT_TRUE(out[id].contains("truck")) << id;
    ASSERT_TRUE(out["events"].contains("events"));
    EXPECT_EQ(out["paused"]["active"], true) << "the pause button opened the pause panel";
    EXPECT_EQ(out["pausedTime"]["timeScale"], 0.0);
    EXPECT_EQ(out["resumed"]["active"], false) << "resume closed it";
    EXPECT_EQ(out["resumedTime"]["timeScale"], 1.0);
    // Forward is +z on this level, so the z before driving is the baseline for both the drive and
    // the restart.
    const double z0 = out["before"]["truck"]["position"][2].get<double>();
    EXPECT_GT(out["driven"]["truck"]["position"][2].get<double>() - z0, 2.0) << "the up key drove it forward";
    EXPECT_EQ(out["loading"]["active"], true) << "restart shows the loading panel";
    // One scene event comes from the launch with --scene and the second from the restart.
    int loads = 0;
    for (const Json& e : out["events"]["events"]) loads += e["kind"] == "scene";
    EXPECT_EQ(loads, 2) << "the level was loaded again";
    // The truck had moved more than 2 along z, so a tolerance of 0.3 still tells a real restart
    // from a truck left where it was, while allowing for a little settling.
    EXPECT_LT(std::abs(out["again"]["truck"]["position"][2].get<double>() - z0), 0.3) << "back on the start point";
}

}  // namespace
