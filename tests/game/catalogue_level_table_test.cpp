// Level lookups, page counts and the keep-across-loads rule of the level table.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "game/catalogue/level_table.h"

using game::LevelTable;
using game::LevelTableItem;

namespace {

// Registers tables in a bare engine and reads them back through static calls. GetLevel returns a
// scene name and, on a successful lookup, also writes the static LocalLevel. That value outlives
// each test's engine, so SetUp zeroes it first. makeTable fills the component before attaching it,
// so the data is in place whenever the table registers.
class LevelTableTest : public ::testing::Test {
protected:
    void SetUp() override { LevelTable::LocalLevel() = 0; }
    LevelTable* makeTable(std::vector<std::string> names, std::vector<LevelTableItem> items) {
        auto c = engine::makeComponent<LevelTable>();
        c->levelNames = std::move(names);
        c->items = std::move(items);
        auto* o = engine.world().createObject("LevelTable");
        return static_cast<LevelTable*>(o->addComponent(std::move(c)));
    }
    engine::Engine engine;
};

TEST_F(LevelTableTest, NoTableRegisteredFallsBack) {
    // A non-zero start shows that the fallback resets the local level, whereas a lookup past the
    // end leaves it alone.
    LevelTable::LocalLevel() = 4;
    EXPECT_EQ(LevelTable::GetLevel(5), "level_builder_1");
    EXPECT_EQ(LevelTable::LocalLevel(), 0);
    EXPECT_EQ(LevelTable::GetPageCount(), 0);
}

TEST_F(LevelTableTest, LookupSetsLocalLevelAndPastTheEndGoesToMenu) {
    std::vector<LevelTableItem> items;
    // Item i names scene i % 2 with local level i, so item 11 gives index 1, "scene_b", and 12 is
    // the first index past the end.
    for (int i = 0; i < 12; ++i) items.push_back({i % 2, i});
    makeTable({"scene_a", "scene_b"}, items);
    EXPECT_EQ(LevelTable::GetLevel(11), "scene_b");
    EXPECT_EQ(LevelTable::LocalLevel(), 11);
    EXPECT_EQ(LevelTable::GetLevel(12), "Menu");
    EXPECT_EQ(LevelTable::LocalLevel(), 11) << "a lookup past the end keeps the previous local level";
    EXPECT_EQ(LevelTable::GetLevel(-1), "Menu");
    EXPECT_EQ(LevelTable::LocalLevel(), 11);
}

TEST_F(LevelTableTest, TwoItemsShareASceneWithDifferentLocalLevels) {
    makeTable({"shared"}, {{0, 0}, {0, 1}});
    EXPECT_EQ(LevelTable::GetLevel(0), "shared");
    EXPECT_EQ(LevelTable::LocalLevel(), 0);
    EXPECT_EQ(LevelTable::GetLevel(1), "shared");
    EXPECT_EQ(LevelTable::LocalLevel(), 1);
}

TEST_F(LevelTableTest, ItemNamingAMissingSceneGoesToMenuAndSaysWhy) {
    // The item exists, but its scene index 3 is outside a list of one name.
    makeTable({"only"}, {{3, 0}});
    EXPECT_EQ(LevelTable::GetLevel(0), "Menu");
    EXPECT_TRUE(engine::log().contains("levelNames has 1 entries"));
}

TEST(LevelTablePages, TenLevelsAPageRemainderDropped) {
    for (auto [count, pages] : std::vector<std::pair<int, int>>{{0, 0}, {9, 0}, {10, 1}, {25, 2}}) {
        // A fresh engine for each count: a table left from the previous pass would stay registered
        // and the new one would be removed as the copy.
        engine::Engine e;
        auto c = engine::makeComponent<LevelTable>();
        c->levelNames = {"s"};
        c->items.assign(static_cast<std::size_t>(count), LevelTableItem{0, 0});
        e.world().createObject("t")->addComponent(std::move(c));
        EXPECT_EQ(LevelTable::GetPageCount(), pages) << count << " items";
    }
}

TEST_F(LevelTableTest, SecondTableDestroysItsOwnObjectAndTheFirstStays) {
    LevelTable* first = makeTable({"first"}, {{0, 0}});
    LevelTable* second = makeTable({"second"}, {{0, 0}});
    // Taken before the frame, because the raw pointer dangles once the object is destroyed.
    engine::Ref<engine::SceneObject> secondObject(&second->object());
    EXPECT_EQ(LevelTable::instance(), first);
    engine.frame();
    EXPECT_FALSE(secondObject) << "the copy's scene object is gone after its creation hook's frame";
    EXPECT_EQ(LevelTable::GetLevel(0), "first");
    EXPECT_TRUE(first->object().keepAcrossLoads());
}

}  // namespace
