// The whole game as a player goes through it, played by the built executable over the automation
// protocol: the showroom, the shop, a rewarded video, the level pages, a level driven to its
// drop-off, and the menu again; then a second run on the same data folder.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "tests/e2e/process.h"
#include "tests/e2e/script.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;

const std::string kShowroom = "/MenuCanvas/Showroom";

using e2e::Replies;
using e2e::Script;

using e2e::find;
using e2e::isolated;
using e2e::pointer;
using e2e::step;

Json get(const std::string& path, const std::string& component, const std::string& field) {
    return {{"cmd", "get"}, {"path", path}, {"component", component}, {"field", field}};
}

Json tap(const std::string& path) { return {{"cmd", "tap"}, {"path", path}}; }
Json text(const std::string& path) { return {{"cmd", "text"}, {"path", path}}; }
Json setting(const std::string& key) { return {{"cmd", "settings"}, {"key", key}}; }
Json untilActive(const std::string& path, int frames) {
    return {{"cmd", "until"}, {"condition", {{"active", path}}}, {"frames", frames}};
}
Json untilScene(const std::string& name, int frames) {
    return {{"cmd", "until"}, {"condition", {{"scene", name}}}, {"frames", frames}};
}

const std::string kCoins = kShowroom + "/CoinBox/CoinLabel";
const std::string kLevels = "/MenuCanvas/LevelPanel";
const std::string kCard = kLevels + "/Card";
const std::string kComplete = "/LevelUI/Panels/LevelCompletePanel";

std::string levelButton(int i) { return kCard + "/Levels/Level" + std::to_string(i + 1); }

/// What the menu shows and the store holds, asked under ids starting with `tag`.
void askMenu(Script& s, const std::string& tag) {
    s.add(tag + "coins", text(kCoins))
        .add(tag + "storedCoins", setting("total_coin"))
        .add(tag + "select", find(kShowroom + "/SelectBtn"))
        .add(tag + "buy", find(kShowroom + "/BuyBtn"))
        .add(tag + "hauler", setting("Hauler"))
        .add(tag + "scout", setting("Scout"))
        .add(tag + "vehicle", setting("vehicle_select"))
        .add(tag + "pass", setting("level_pass"))
        .add(tag + "next", tap(kShowroom + "/NextCarBtn"))
        .add(tag + "scoutSelect", find(kShowroom + "/SelectBtn"))
        .add(tag + "enter", tap(kShowroom + "/SelectBtn"))  // the bought truck again: the choice stays
        .add(tag + "pages", find(kLevels))
        .add(tag + "title", text(kCard + "/ChapterTitle"));
    for (int i = 0; i < 3; ++i) {
        s.add(tag + "number" + std::to_string(i), find(levelButton(i) + "/Number"));
        s.add(tag + "lock" + std::to_string(i), find(levelButton(i) + "/Lock"));
    }
}

// From a fresh data folder: the showroom with its twenty coins, a purchase refused and then made
// with the coins of rewarded videos, the truck chosen, level 1 driven to the drop-off, "next", the
// menu again with the progress; then a second run on the same folder finds all of it kept.
TEST(WholeGame, FromAFreshFolderThroughLevelOneAndBackAndEverythingIsKeptForTheNextRun) {
    testsupport::TempDir home("tovren-e2e"), data("tovren-e2e-data");
    const auto env = isolated(home);
    // Adverts stay until this script ends them; no interstitial, banner or plain video fills, so
    // the only adverts are the rewarded videos asked for.
    const std::string ads =
        R"({"viewer":"wait","kinds":{"interstitial":{"fillRate":0},"banner":{"fillRate":0},"video":{"fillRate":0}}})";
    const std::vector<std::string> args = {"--headless", "--automation", "--data-dir", data.path().string(), "--ads", ads};

    Script s;
    s.add("start", step(60));  // the consent answer comes after half a second; the ad service starts
    s.add("coins0", text(kCoins))
        .add("select0", find(kShowroom + "/SelectBtn"))
        .add("buy0", find(kShowroom + "/BuyBtn"))
        .add("next0", tap(kShowroom + "/NextCarBtn"))
        .add("price1", text(kShowroom + "/BuyBtn/Price"))
        .add("buyPoor", tap(kShowroom + "/BuyBtn"))
        .add("eventsPoor", {{"cmd", "events"}})
        .add("scoutPoor", setting("Scout"));
    // Three rewarded videos watched to the end: 20 + 300 coins.
    for (int v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v);
        s.add("video" + n, tap(kShowroom + "/VideoBtn"))
            .add("onScreen" + n, {{"cmd", "ads"}})
            .add("covered" + n, tap(kShowroom + "/BuyBtn"))  // refused: the advert covers the menu
            .add("finish" + n, {{"cmd", "ads"}, {"action", "finish"}})
            .add("after" + n, step(2))
            .add("coinsAfter" + n, text(kCoins))
            .add("wait" + n, step(90));  // the next video network has loaded
    }
    s.add("buy", tap(kShowroom + "/BuyBtn"))
        .add("coinsBought", text(kCoins))
        .add("storedBought", setting("total_coin"))
        .add("scoutBought", setting("Scout"))
        .add("vehicleBeforeSelect", setting("vehicle_select"))
        .add("selectShown", find(kShowroom + "/SelectBtn"))
        .add("choose", tap(kShowroom + "/SelectBtn"))
        .add("vehicleChosen", setting("vehicle_select"))
        .add("pages", find(kLevels))
        .add("showroomHidden", find(kShowroom))
        .add("title", text(kCard + "/ChapterTitle"))
        .add("number0", find(levelButton(0) + "/Number"))
        .add("lock1", find(levelButton(1) + "/Lock"))
        .add("tapLocked", tap(levelButton(1)))
        .add("selectAfterLocked", setting("level_select"))
        .add("play", tap(levelButton(0)))
        .add("loading", find("/MenuCanvas/LoadingPanel"))
        .add("levelSelect", setting("level_select"))
        .add("level", untilActive("/LevelUI/Controls/pauseBtn", 60))  // whichever scene holds level 1
        .add("levelScene", {{"cmd", "scene"}})
        .add("settle", step(30))
        .add("truck", find("/Scout"))
        .add("autopilot", {{"cmd", "autopilot"}, {"care", 1}})  // follows level 1's route, gently
        .add("arrive", untilActive(kComplete, 60 * 60))
        .add("passAfter", setting("level_pass"))
        .add("next", tap(kComplete + "/Card/NextBtn"))
        .add("nextLoaded", step(90))
        .add("selectAfterNext", setting("level_select"))
        .add("completeGone", find(kComplete))
        .add("pause", tap("/LevelUI/Controls/pauseBtn"))
        .add("paused", find("/LevelUI/Panels/PausePanel"))
        .add("menu", tap("/LevelUI/Panels/PausePanel/Card/MenuBtn"))
        .add("back", untilScene("Menu", 120))
        .add("backSettle", step(5));
    askMenu(s, "m1.");
    s.add("quit", {{"cmd", "quit"}});

    const auto first = e2e::runTovren(args, s.text(), env, 120000);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    {
        const Replies r(first.out);
        EXPECT_EQ(r["coins0"]["text"], "20");
        EXPECT_EQ(r["select0"]["activeInHierarchy"], true);
        EXPECT_EQ(r["buy0"]["activeInHierarchy"], false);
        EXPECT_EQ(r["price1"]["text"], "300");
        bool toast = false;
        for (const Json& e : r["eventsPoor"]["events"])
            toast = toast || (e["kind"] == "toast" && e.value("text", "") == "Your money is not enough!");
        EXPECT_TRUE(toast) << r["eventsPoor"].dump();
        EXPECT_EQ(r["scoutPoor"]["present"], false);
        for (int v = 0; v < 3; ++v) {
            const std::string n = std::to_string(v);
            EXPECT_FALSE(r["onScreen" + n]["onScreen"].is_null()) << "video " << n << ": " << r["onScreen" + n].dump();
            EXPECT_NE(r.error("covered" + n).find("advert"), std::string::npos) << "video " << n;
            EXPECT_EQ(r["coinsAfter" + n]["text"], std::to_string(120 + 100 * v));
        }
        EXPECT_EQ(r["coinsBought"]["text"], "20");
        EXPECT_EQ(r["storedBought"]["value"], 20);
        EXPECT_EQ(r["scoutBought"]["value"], 1);
        EXPECT_EQ(r["vehicleBeforeSelect"]["present"], false) << "buying does not choose";
        EXPECT_EQ(r["selectShown"]["activeInHierarchy"], true);
        EXPECT_EQ(r["vehicleChosen"]["value"], 1);
        EXPECT_EQ(r["pages"]["activeInHierarchy"], true);
        EXPECT_EQ(r["showroomHidden"]["activeInHierarchy"], false);
        EXPECT_EQ(r["title"]["text"], "Chapter 1");
        EXPECT_EQ(r["number0"]["activeInHierarchy"], true);
        EXPECT_EQ(r["lock1"]["activeInHierarchy"], true);
        EXPECT_EQ(r["selectAfterLocked"]["present"], false) << "a locked level stores nothing";
        EXPECT_EQ(r["loading"]["activeInHierarchy"], true);
        EXPECT_EQ(r["levelSelect"]["value"], 0);
        EXPECT_NE(r["levelScene"]["index"], 0) << "a level scene, not the menu";
        EXPECT_EQ(r["truck"]["exists"], true) << "the chosen truck drives the level";
        EXPECT_EQ(r["autopilot"]["engaged"], true) << r["autopilot"].dump();
        EXPECT_EQ(r["passAfter"]["value"], 1) << "level 2 is open";
        EXPECT_EQ(r["selectAfterNext"]["value"], 1);
        EXPECT_EQ(r["completeGone"]["activeInHierarchy"], false) << "the next level is on";
        EXPECT_EQ(r["paused"]["activeInHierarchy"], true);
    }
    const auto checkMenu = [](const Replies& r, const std::string& tag) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(r[tag + "coins"]["text"], "20");
        EXPECT_EQ(r[tag + "storedCoins"]["value"], 20);
        EXPECT_EQ(r[tag + "select"]["activeInHierarchy"], true) << "the showroom opens on the free truck";
        EXPECT_EQ(r[tag + "hauler"]["value"], 1);
        EXPECT_EQ(r[tag + "scout"]["value"], 1);
        EXPECT_EQ(r[tag + "vehicle"]["value"], 1);
        EXPECT_EQ(r[tag + "pass"]["value"], 1);
        EXPECT_EQ(r[tag + "scoutSelect"]["activeInHierarchy"], true) << "the bought truck is owned";
        EXPECT_EQ(r[tag + "pages"]["activeInHierarchy"], true);
        EXPECT_EQ(r[tag + "title"]["text"], "Chapter 1");
        const bool open[3] = {true, true, false};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r[tag + "number" + std::to_string(i)]["activeInHierarchy"], open[i]) << "level " << i + 1;
            EXPECT_EQ(r[tag + "lock" + std::to_string(i)]["activeInHierarchy"], !open[i]) << "level " << i + 1;
        }
    };
    checkMenu(Replies(first.out), "m1.");

    Script again;
    again.add("start", step(60));
    askMenu(again, "m2.");
    const auto second = e2e::runTovren(args, again.text(), env, 60000);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    checkMenu(Replies(second.out), "m2.");
}

// In a window the player's presses come through the window's pointer, not through tap: while the
// consent question is up it takes them, and once it is answered the showroom's next button works.
TEST(WholeGame, TheShowroomAnswersTheWindowPointerOnceTheConsentQuestionIsAnswered) {
    testsupport::TempDir home("tovren-e2e"), data("tovren-e2e-data");
    // The next-truck button's centre in the 1280x720 window: 90 in from the right, 20 above the middle.
    const double x = 1280 - 90, y = 360 - 20;
    Script s;
    s.add("start", step(5))
        .add("consent", {{"cmd", "ads"}})
        .add("downCovered", pointer(x, y, "down"))
        .add("s1", step())
        .add("upCovered", pointer(x, y, "up"))
        .add("s2", step())
        .add("indexCovered", get("/MainMenu", "CargoMainMenu", "selectedIndex"))
        .add("answer", {{"cmd", "ads"}, {"consent", "3"}})
        .add("s3", step(2))
        .add("down", pointer(x, y, "down"))
        .add("s4", step())
        .add("up", pointer(x, y, "up"))
        .add("s5", step())
        .add("index", get("/MainMenu", "CargoMainMenu", "selectedIndex"))
        .add("buy", find(kShowroom + "/BuyBtn"))
        .add("price", {{"cmd", "text"}, {"path", kShowroom + "/BuyBtn/Price"}});
    auto env = isolated(home);
    env.emplace_back("SDL_VIDEODRIVER", "offscreen");  // a real window, drawn where nobody sees it
    const auto r = e2e::runTovren({"--automation", "--data-dir", data.path().string(), "--ads", R"({"consent":{"mode":"dialog"}})"},
                                  s.text(), env, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Replies out(r.out);
    ASSERT_EQ(out["consent"]["consent"]["waiting"], true) << "the question is up when the menu opens";
    EXPECT_EQ(out["indexCovered"]["value"], 0) << "the press went to the question, not to the button under it";
    EXPECT_EQ(out["index"]["value"], 1);
    EXPECT_EQ(out["buy"]["activeInHierarchy"], true);
    EXPECT_EQ(out["price"]["text"], "300");
}

}  // namespace
