// The whole game as a player goes through it, played by the built executable over the automation
// protocol: the showroom, the shop, a rewarded video, the level pages, a level driven to its
// drop-off, and the menu again; then a second run on the same data folder.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "tests/e2e/process.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;

const std::string kShowroom = "/MenuCanvas/Showroom";

/// Commands for one run, each with an id, so replies are looked up by what they answer.
class Script {
public:
    Script& add(const std::string& id, Json command) {
        command["id"] = id;
        text_ += command.dump() + "\n";
        return *this;
    }
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    std::string text_;
};

/// The replies of a run by their ids.
class Replies {
public:
    explicit Replies(const std::string& out) {
        for (const auto& l : e2e::lines(out)) {
            Json j = Json::parse(l, nullptr, false);
            if (j.is_object() && j.contains("id") && j["id"].is_string()) byId_[j["id"].get<std::string>()] = j;
        }
    }
    /// The reply to `id`; a failure (and an empty object) when there was none or it was an error.
    const Json& operator[](const std::string& id) const {
        static const Json none = Json::object();
        auto it = byId_.find(id);
        if (it == byId_.end()) {
            ADD_FAILURE() << "no reply to " << id;
            return none;
        }
        EXPECT_EQ(it->second.value("ok", false), true) << id << ": " << it->second.dump();
        return it->second;
    }

private:
    std::map<std::string, Json> byId_;
};

std::vector<std::pair<std::string, std::string>> isolated(const testsupport::TempDir& home) {
    return {{"XDG_DATA_HOME", home.path().string()}, {"HOME", home.path().string()}};
}

Json get(const std::string& path, const std::string& component, const std::string& field) {
    return {{"cmd", "get"}, {"path", path}, {"component", component}, {"field", field}};
}
Json find(const std::string& path) { return {{"cmd", "find"}, {"path", path}}; }
Json step(int frames = 1) { return {{"cmd", "step"}, {"frames", frames}}; }
Json pointer(double x, double y, const char* action) {
    return {{"cmd", "pointer"}, {"x", x}, {"y", y}, {"action", action}};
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
