// The scene manager keeps why its last load did not happen, so whoever asked (the automation's
// `load` and `play`) reads the reason from it rather than from whatever the log said last.
#include <gtest/gtest.h>

#include "engine/core/core.h"

namespace {

struct SceneLoads : ::testing::Test {
    SceneLoads() {
        engine.log().setEcho(false);
        engine.scenes().setBuildList({"Good", "Broken"});
        engine.scenes().setBuilder([](const std::string& name, std::vector<std::unique_ptr<engine::SceneObject>>& roots,
                                      std::string& error) {
            if (name == "Broken") {
                error = "scenes/Broken.json: /Canvas/Title field 'size': expected a number";
                return false;
            }
            roots.push_back(std::make_unique<engine::SceneObject>("Root"));
            return true;
        });
    }
    engine::Engine engine;
};

TEST_F(SceneLoads, TheReasonALoadFailedIsKeptUntilALoadSucceeds) {
    engine::SceneManager& scenes = engine.scenes();
    EXPECT_EQ(scenes.lastLoadError(), "");
    ASSERT_TRUE(scenes.loadScene("Broken"));
    engine.frame();
    EXPECT_EQ(scenes.loadCount(), 0);
    EXPECT_EQ(scenes.lastLoadError(), "scenes/Broken.json: /Canvas/Title field 'size': expected a number");
    // Lines said after it, and the log read empty, leave the reason as it was.
    engine::logError("store: Progress cannot be saved right now");
    (void)engine.log().take();
    engine.frame();
    EXPECT_EQ(scenes.lastLoadError(), "scenes/Broken.json: /Canvas/Title field 'size': expected a number");

    // A refusal at the asking says why too; a load that happens clears the reason.
    EXPECT_FALSE(scenes.loadScene("Elsewhere"));
    EXPECT_EQ(scenes.lastLoadError(),
              "scene: 'Elsewhere' is not in the build list (data/build.json); only listed scenes can be loaded");
    EXPECT_FALSE(scenes.loadScene(5));
    EXPECT_EQ(scenes.lastLoadError(), "scene: build index 5 is out of range (the build list has 2 scenes)");
    ASSERT_TRUE(scenes.loadScene("Good"));
    engine.frame();
    EXPECT_EQ(scenes.loadCount(), 1);
    EXPECT_EQ(scenes.activeName(), "Good");
    EXPECT_EQ(scenes.lastLoadError(), "");

    std::string error;
    EXPECT_FALSE(scenes.loadNow("Broken", &error));
    EXPECT_EQ(scenes.lastLoadError(), error);
    EXPECT_EQ(scenes.activeName(), "Good") << "the scene that was there stays";
}

}  // namespace
