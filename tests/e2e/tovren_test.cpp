// The built executable, as a player, a script or a test client starts it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/render/png.h"
#include "tests/e2e/process.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;

/// Keeps every run away from the real user data folder.
using e2e::isolated;

// Parsing throws on text that is not JSON, so a stray line on stdout fails the test. The order is
// kept, which lets the tests find a reply by the position of its command.
std::vector<Json> replies(const std::string& out) {
    std::vector<Json> r;
    for (const auto& l : e2e::lines(out)) r.push_back(Json::parse(l));
    return r;
}

TEST(Tovren, AutomationAnswersTheMenuSceneAndGoesOnAfterABadLine) {
    testsupport::TempDir home("tovren-e2e");
    // Four lines go in and three replies are expected: the blank one gets none, while the
    // malformed one gets an error reply and does not end the run.
    const auto r = e2e::runTovren({"--headless", "--automation"},
                                  "{\"cmd\":\"scene\"}\n"
                                  "this is not json\n"
                                  "\n"
                                  "{\"cmd\":\"step\",\"frames\":3,\"id\":7}\n",
                                  isolated(home));
    // A bad line on stdin leaves the exit code at 0, unlike a bad command in a --script file,
    // which gives 1.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = replies(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[0]["ok"], true);
    EXPECT_EQ(out[0]["name"], "Menu");
    EXPECT_EQ(out[0]["index"], 0);
    EXPECT_EQ(out[1]["ok"], false);
    EXPECT_TRUE(out[1].contains("error"));
    // The id was sent as a number and must come back as one; the string "7" would not compare
    // equal.
    EXPECT_EQ(out[2]["id"], 7);
    EXPECT_EQ(out[2]["frame"], 3);
}

TEST(Tovren, FramesRunsThatManyFramesAndExitsZeroWithASummaryLine) {
    testsupport::TempDir home("tovren-e2e");
    const auto r = e2e::runTovren({"--headless", "--frames", "5"}, {}, isolated(home));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto out = e2e::lines(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    // Five frames at 60 per second are 5 / 60 = 0.0833 s, printed as 0.083.
    EXPECT_TRUE(out[0].starts_with("tovren: 5 frames, 0.083 s of game time, state hash ")) << out[0];
    // The prefix plus 16 hash digits must be the entire line, so nothing may follow the hash.
    EXPECT_EQ(out[0].size(), std::string("tovren: 5 frames, 0.083 s of game time, state hash ").size() + 16) << out[0];
}

TEST(Tovren, HelpPrintsUsageOnStdout) {
    const auto r = e2e::runTovren({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("usage: tovren"), std::string::npos);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(Tovren, BadCommandLinesExitTwoWithOneLine) {
    testsupport::TempDir home("tovren-e2e");
    // Each case pairs the arguments with a fragment the single error line must contain. The paths
    // are merely composed here: "missing.jsonl" and "gone" are never created, and "a-file" is
    // written before the loop starts.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "'--bogus'"},
        {{"--headless", "--frames", "many"}, "'many'"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--headless", "--scene", "Nowhere", "--frames", "1"}, "'Nowhere' is not a scene of the build list"},
        {{"--headless", "--script", (home.path() / "missing.jsonl").string()}, "cannot read the script"},
        {{"--headless", "--script", home.path().string()}, "is a folder; it needs a file of commands"},
        {{"--headless", "--frames", "1", "--data-dir", (home.path() / "a-file").string()}, "is not a folder"},
        {{"--headless", "--frames", "1", "--data-dir", (home.path() / "a-file" / "sub").string()},
         "cannot be made: '" + (home.path() / "a-file").string() + "' is not a folder"},
        {{"--headless", "--frames", "1", "--data-dir", "/proc"}, "--data-dir '/proc': the folder cannot be written"},
        // Found before a level is driven, not after every one.
        {{"--headless", "--autopilot", "1", "--finish-shot", (home.path() / "gone" / "f.png").string()},
         "the folder '" + (home.path() / "gone").string() + "' does not exist"},
        {{"--headless", "--autopilot", "1", "--finish-shot", home.path().string()}, "is not a regular file"},
        {{"--headless", "--autopilot", "1", "--level", "999"}, "--level 999: there is no such level; the level table lists"},
    };
    // Has to be a regular file, so that it fails both as the data folder and as the parent of one.
    std::ofstream(home.path() / "a-file") << "not a folder";
    for (const auto& [args, mentions] : cases) {
        SCOPED_TRACE(args.back());
        const auto r = e2e::runTovren(args, {}, isolated(home));
        EXPECT_EQ(r.exitCode, 2);
        const auto errLines = e2e::lines(r.err);
        // Asserted rather than expected, because the checks below index the first line.
        ASSERT_EQ(errLines.size(), 1u) << r.err;
        // rfind with position 0 can match at the start alone, which makes this a prefix test.
        EXPECT_EQ(errLines[0].rfind("tovren: ", 0), 0u) << errLines[0];
        EXPECT_NE(errLines[0].find(mentions), std::string::npos) << errLines[0];
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST(Tovren, AUserDataFolderThatCannotBeMadeIsOneLineNamingDataDir) {
    testsupport::TempDir home("tovren-e2e");
    // A regular file in place of the home folder stops the creation of folders below it even for
    // root, whom plain permissions would not stop.
    std::ofstream(home.path() / "a-file") << "not a folder";
    // No XDG_DATA_HOME and a home under which nothing can be made, as with HOME unset for a user
    // whose home folder does not exist.
    const auto r = e2e::runTovren({"--headless", "--frames", "1"}, {},
                                  {{"XDG_DATA_HOME", ""}, {"HOME", (home.path() / "a-file").string()}});
    EXPECT_EQ(r.exitCode, 2);
    const auto errLines = e2e::lines(r.err);
    ASSERT_EQ(errLines.size(), 1u) << r.err;
    // The fragment leaves out the closing quote, because the reported folder may lie further below
    // this path.
    EXPECT_NE(errLines[0].find("tovren: the user data folder '" + (home.path() / "a-file").string()), std::string::npos)
        << errLines[0];
    EXPECT_NE(errLines[0].find("--data-dir"), std::string::npos) << errLines[0];
}

TEST(Tovren, AStoreThatCannotBeOpenedStopsTheStartWithOneLine) {
    testsupport::TempDir home("tovren-e2e"), data("tovren-e2e-data");
    std::filesystem::create_directory(data.path() / "settings.db");  // in the way of the store's file
    const auto r = e2e::runTovren({"--headless", "--frames", "1", "--data-dir", data.path().string()}, {}, isolated(home));
    // A store that fails to open gives 1, where a faulty command line gives 2.
    EXPECT_EQ(r.exitCode, 1);
    const auto errLines = e2e::lines(r.err);
    ASSERT_EQ(errLines.size(), 1u) << r.err;
    EXPECT_EQ(errLines[0].rfind("tovren: store: cannot open the settings file " + (data.path() / "settings.db").string(), 0),
              0u)
        << errLines[0];
    // The start must not clear the obstacle away by deleting or replacing it.
    EXPECT_TRUE(std::filesystem::is_directory(data.path() / "settings.db")) << "what was there is left alone";
}

TEST(Tovren, DataDirKeepsSettingsAcrossRuns) {
    testsupport::TempDir home("tovren-e2e"), data("tovren-e2e-data");
    const auto env = isolated(home);
    // The first command carries a value and so writes the setting; the step after quit is there to
    // show that input stops being read.
    const auto first = e2e::runTovren({"--headless", "--automation", "--data-dir", data.path().string()},
                                      "{\"cmd\":\"settings\",\"key\":\"total_coin\",\"value\":345}\n{\"cmd\":\"quit\"}\n"
                                      "{\"cmd\":\"step\"}\n",
                                      env);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The two replies belong to the settings command and to quit itself.
    EXPECT_EQ(replies(first.out).size(), 2u) << "nothing is read after quit: " << first.out;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "settings.db"));

    // The folder is given in the joined --data-dir=DIR form here and as two arguments in the first
    // run, so both spellings must lead to the same store. The command has no value this time and
    // therefore reads.
    const auto second = e2e::runTovren({"--headless", "--automation", "--data-dir=" + data.path().string()},
                                       "{\"cmd\":\"settings\",\"key\":\"total_coin\"}\n", env);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto out = replies(second.out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["present"], true);
    EXPECT_EQ(out[0]["value"], 345);

    // Without --data-dir the store is in the user data folder, not in DIR.
    const auto elsewhere = e2e::runTovren({"--headless", "--automation"}, "{\"cmd\":\"settings\",\"key\":\"total_coin\"}\n", env);
    // at(0) throws when there is no reply, where [] would be undefined on an empty vector.
    EXPECT_EQ(replies(elsewhere.out).at(0)["present"], false);
    // isolated() makes this home the XDG data folder, so the store lands in its "tovren"
    // subfolder.
    EXPECT_TRUE(std::filesystem::exists(home.path() / "tovren" / "settings.db"));
}

TEST(Tovren, ScriptRunsItsCommandsAndFailsOnABadOne) {
    testsupport::TempDir home("tovren-e2e");
    const auto script = home.path() / "run.jsonl";
    // The unknown command sits between two good ones, to show that the script continues past it
    // while the run as a whole still fails.
    std::ofstream(script) << "# start in the menu\n"
                             "{\"cmd\":\"step\",\"frames\":2}\n"
                             "\n"
                             "{\"cmd\":\"fly\"}\n"
                             "{\"cmd\":\"time\"}\n";
    const auto r = e2e::runTovren({"--headless", "--script", script.string()}, {}, isolated(home));
    EXPECT_EQ(r.exitCode, 1);
    const auto out = replies(r.out);
    // The replies are those of step, fly and time; the # line and the blank line produce none.
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[2]["frame"], 2);
    // The reported position counts the comment and the blank line, which puts "fly" at 4 although
    // it is the second command.
    EXPECT_NE(r.err.find("run.jsonl:4:"), std::string::npos) << r.err;
}

TEST(Tovren, RenderedHeadlessFramesCanBeCaptured) {
    testsupport::TempDir home("tovren-e2e");
    const auto file = home.path() / "shot.png";
    // Both captures name the same file. The first must fail because no frame has been drawn, so
    // the picture read below comes from the second.
    const auto r = e2e::runTovren({"--headless", "--render", "--automation"},
                                  "{\"cmd\":\"screenshot\",\"file\":\"" + file.string() + "\"}\n"
                                  "{\"cmd\":\"step\"}\n"
                                  "{\"cmd\":\"screenshot\",\"file\":\"" + file.string() + "\"}\n",
                                  isolated(home));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = replies(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[0]["ok"], false) << "nothing is drawn before the first frame";
    EXPECT_EQ(out[2]["ok"], true) << out[2];
    EXPECT_EQ(out[2]["width"], 1280);
    EXPECT_EQ(out[2]["height"], 720);
    std::ifstream png(file, std::ios::binary);
    // A PNG file starts with the byte 0x89 and then the letters PNG, so the comparison skips one
    // byte. The zeros make a missing or short file compare unequal.
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// Drawing only the captures leaves the simulation as it is and saves the picture that drawing every
// frame saves; before the first frame there is nothing to capture either way.
TEST(Tovren, DrawingOnlyTheCapturesSavesThePictureEveryFrameDrawingSaves) {
    testsupport::TempDir home("tovren-e2e");
    struct Run {
        std::vector<Json> out;
        engine::render::Image8 first, second;
    };
    // Plays one fixed command list under the given drawing flag. The flag is also part of the
    // picture names, so the two runs do not overwrite each other's files.
    auto run = [&](const std::string& flag) {
        const auto shot = [&](const char* name) {
            return "{\"cmd\":\"screenshot\",\"file\":\"" + (home.path() / (flag + name)).string() + "\"}\n";
        };
        // Eight commands give replies 0 to 7: capture, drive, step 20, capture, capture, step 15,
        // capture, hash. The repeated "-1" capture has no step before it, so it asks for a frame
        // that was already captured and must succeed again.
        const auto r = e2e::runTovren({"--headless", flag, "--automation", "--scene", "Yard"},
                                      shot("-0.png") + R"({"cmd":"drive","throttle":1,"steer":0.4})" "\n"
                                      R"({"cmd":"step","frames":20})" "\n" + shot("-1.png") + shot("-1.png") +
                                      R"({"cmd":"step","frames":15})" "\n" + shot("-2.png") + R"({"cmd":"hash"})" "\n",
                                      isolated(home), 60000);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        Run result{replies(r.out), {}, {}};
        std::string error;
        // EXPECT_ is used because ASSERT_ cannot compile in a lambda that returns a value.
        EXPECT_TRUE(engine::render::readPng(home.path() / (flag + "-1.png"), result.first, &error)) << error;
        EXPECT_TRUE(engine::render::readPng(home.path() / (flag + "-2.png"), result.second, &error)) << error;
        return result;
    };
    const Run every = run("--render"), captures = run("--render-captures");
    ASSERT_EQ(every.out.size(), 8u);
    ASSERT_EQ(captures.out.size(), 8u);
    EXPECT_EQ(captures.out[0]["ok"], false) << "nothing is drawn before the first frame";
    EXPECT_EQ(captures.out[0]["error"], every.out[0]["error"]);
    // Reply 0 is left out, as it is the capture that must fail in both runs.
    for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ(captures.out[i]["ok"], true) << captures.out[i];
    EXPECT_EQ(captures.out[7]["hash"], every.out[7]["hash"]) << "the simulation is the same";
    // 20 + 15 = 35 steps; the captures must not advance the simulation.
    EXPECT_EQ(captures.out[7]["frame"], 35);
    // Compared whole (a failing EXPECT_EQ would print megabytes of pixels).
    EXPECT_TRUE(!every.first.pixels.empty() && captures.first.pixels == every.first.pixels) << "after 20 frames";
    EXPECT_TRUE(captures.second.pixels == every.second.pixels) << "after 35 frames";
    // Without this, a capture that kept returning one old frame could satisfy both comparisons
    // above.
    EXPECT_FALSE(captures.first.pixels == captures.second.pixels) << "the truck has moved between them";
}

TEST(Tovren, InterruptQuitsCleanly) {
    testsupport::TempDir home("tovren-e2e");
    // Without --headless it asks for a window; where none can open (no video driver here) it says
    // so, runs headless, and Ctrl-C ends it with exit code 0. The interrupt comes once it has said so.
    auto env = isolated(home);
    env.emplace_back("SDL_VIDEODRIVER", "none");
    // The whole of stderr is searched on each call, since the message may arrive split over two
    // reads.
    const auto running = [](const e2e::ProcessResult& sofar) {
        return sofar.err.find("running headless") != std::string::npos;
    };
    // The predicate makes runTovren send SIGINT once. If the child ignored it, the 20 s limit
    // would end it with SIGKILL and set timedOut.
    const auto r = e2e::runTovren({}, {}, env, 20000, running);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // If the message never came, no interrupt was sent, and an exit code of 0 would say nothing
    // about Ctrl-C.
    EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
}

// The test yard: a truck spawned at its start point, driven from the automation protocol, and seen
// from the chase camera with the on-screen pause button. Only the picture is drawn.
TEST(Tovren, YardTruckDrivesForwardAndIsDrawnLitWithItsPauseButton) {
    testsupport::TempDir home("tovren-e2e");
    const auto file = home.path() / "yard.png";
    // The same query is sent before and after the drive, so the two answers can be subtracted.
    const std::string position = R"({"cmd":"get","path":"/Hauler","component":"Transform","field":"position"})";
    // Seven commands, replies 0 to 6: step 60, position, capture, drive, step 180, position, and a
    // field that does not exist. The capture comes before the drive, so the picture shows the
    // truck at its start point.
    const auto r = e2e::runTovren({"--headless", "--render-captures", "--automation", "--scene", "Yard"},
                                  "{\"cmd\":\"step\",\"frames\":60}\n" + position + "\n" +
                                      "{\"cmd\":\"screenshot\",\"file\":\"" + file.string() + "\"}\n" +
                                      R"({"cmd":"drive","throttle":1})" "\n" +
                                      "{\"cmd\":\"step\",\"frames\":180}\n" + position + "\n" +
                                      R"({"cmd":"get","path":"/Hauler","component":"Transform","field":"speed"})" "\n",
                                  isolated(home), 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = replies(r.out);
    ASSERT_EQ(out.size(), 7u) << r.out;
    // The replies are const, and nlohmann's const [] is undefined for a missing key, so success is
    // asserted before "value" is read.
    ASSERT_EQ(out[1]["ok"], true) << out[1];
    ASSERT_EQ(out[5]["ok"], true) << out[5];
    const Json& before = out[1]["value"];
    const Json& after = out[5]["value"];
    EXPECT_NEAR(before[2].get<double>(), 0.0, 0.1) << "at rest on its start point";
    // 180 frames at 60 per second are the three seconds; index 2 is the axis the truck drives
    // along and index 0 the sideways one.
    EXPECT_GT(after[2].get<double>() - before[2].get<double>(), 5.0) << "three seconds of full throttle";
    EXPECT_NEAR(after[0].get<double>(), 0.0, 0.5) << "and straight ahead";
    // Transform has no "speed", so the query must be refused with an error naming the field, yet
    // the run above still exited with 0.
    EXPECT_EQ(out[6]["ok"], false);
    EXPECT_NE(out[6]["error"].get<std::string>().find("Transform.speed"), std::string::npos) << out[6];

    engine::render::Image8 shot;
    std::string error;
    ASSERT_TRUE(engine::render::readPng(file, shot, &error)) << error;
    // The pixel positions below are fixed for a picture of this width.
    ASSERT_EQ(shot.width, 1280);
    // The truck's red bed, lit, in the middle of the picture behind its crates.
    int red = 0;
    // The window is 320 by 200 pixels, centred across the picture; the 2000 required below are
    // about 3% of its 64,000.
    for (int y = 300; y < 500; ++y)
        for (int x = 480; x < 800; ++x) {
            const auto* p = shot.at(x, y);
            // Red must lead both other channels by more than 70: (180, 60, 50) counts, while the
            // pale (180, 150, 150) does not, as 180 is below 150 + 70.
            if (p[0] > 120 && p[0] > p[1] + 70 && p[0] > p[2] + 70) ++red;
        }
    EXPECT_GT(red, 2000) << "the truck is not where the chase camera should show it";
    // The pause button in the top-right corner stands out from the sky around it.
    const auto* sky = shot.at(1100, 70);
    const auto* button = shot.at(1185, 45);
    // The blue and red differences are added, so a moderate change in both is enough: 40 + 30 = 70
    // passes. Green is not considered.
    EXPECT_GT(std::abs(int(sky[2]) - int(button[2])) + std::abs(int(sky[0]) - int(button[0])), 60);
}

}  // namespace
