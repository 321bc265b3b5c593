// The shipped menu scene through the real content loader: its level table registers once and
// survives loads; loading the menu again leaves the first table alive and removes the copy.
#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/core.h"
#include "game/catalogue/level_table.h"
#include "game/register.h"

using game::LevelTable;

namespace {

class MenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            game::registerComponents(engine::registry());
            registered = true;
        }
        std::string error;
        ASSERT_TRUE(engine::content::install(engine, TOVREN_CONTENT_DIR, &error)) << error;
    }
    engine::Engine engine;
};

TEST_F(MenuSceneTest, BuildListStartsWithTheMenu) {
    ASSERT_FALSE(engine.scenes().buildList().empty());
    EXPECT_EQ(engine.scenes().buildList()[0], "Menu");
}

TEST_F(MenuSceneTest, LoadingTheMenuTwiceKeepsTheFirstTable) {
    std::string error;
    ASSERT_TRUE(engine.scenes().loadNow("Menu", &error)) << error;
    LevelTable* first = LevelTable::instance();
    ASSERT_NE(first, nullptr);
    const int pages = LevelTable::GetPageCount();
    EXPECT_GT(pages, 0);
    engine.frame();

    ASSERT_TRUE(engine.scenes().loadScene("Menu"));
    engine.frame();  // the load happens at the end of this frame; the copy destroys itself
    engine.frame();
    EXPECT_EQ(LevelTable::instance(), first);
    EXPECT_EQ(engine.world().findComponents<LevelTable>(true).size(), 1u) << "exactly one table alive";
    EXPECT_EQ(LevelTable::GetPageCount(), pages);

    // Every level of the table names a scene the build list can load.
    for (int lv = 0; lv < static_cast<int>(first->items.size()); ++lv) {
        const std::string scene = LevelTable::GetLevel(lv);
        EXPECT_GE(engine.scenes().buildIndexOf(scene), 0) << "level " << lv << " -> " << scene;
    }
}

}  // namespace
