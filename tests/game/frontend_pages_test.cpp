// The level pages of the shipped main menu: which buttons are open, paging, and what a level button
// press stores and loads.
#include <vector>

#include "tests/game/frontend_fixture.h"

namespace {

using namespace frontendtest;

const std::string kTitle = std::string(kCard) + "/ChapterTitle";
const std::string kPrePage = std::string(kCard) + "/PrePageBtn";
const std::string kNextPage = std::string(kCard) + "/NextPageBtn";
const std::string kSelect = std::string(kShowroom) + "/SelectBtn";

std::string levelButton(int i) { return std::string(kCard) + "/Levels/Level" + std::to_string(i + 1); }

class PagesTest : public FrontendTest {
protected:
    /// What the ten buttons show: their number, or "lock".
    [[nodiscard]] std::vector<std::string> page() {
        std::vector<std::string> out;
        for (int i = 0; i < 10; ++i) {
            const bool lock = shown(levelButton(i) + "/Lock");
            const bool number = shown(levelButton(i) + "/Number");
            out.push_back(lock == number ? "both or neither" : lock ? "lock" : text(levelButton(i) + "/Number"));
        }
        return out;
    }
    /// The level table with `n` levels, all in the first scene.
    void levels(int n) {
        levelTable().items.assign(static_cast<std::size_t>(n), game::LevelTableItem{0, 0});
        for (int i = 0; i < n; ++i) levelTable().items[static_cast<std::size_t>(i)].localLevel = i;
    }
    /// From the showroom to the level pages, as the player goes there.
    void enterPages() {
        tap(kSelect);
        ASSERT_TRUE(shown(kLevels));
        ASSERT_FALSE(shown(kShowroom));
    }
};

std::vector<std::string> locks(std::vector<std::string> open) {
    while (open.size() < 10) open.push_back("lock");
    return open;
}

TEST_F(PagesTest, ButtonsShowTheirNumberUpToTheStoredProgressAndALockAbove) {
    const struct {
        int levelPass;  // -1: never written
        int page;
        const char* title;
        std::vector<std::string> buttons;
    } cases[] = {
        {-1, 0, "Chapter 1", locks({"1"})},
        {12, 1, "Chapter 2", locks({"11", "12", "13"})},
        {12, 0, "Chapter 1", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelPass);
        openMenu([&] {
            if (c.levelPass >= 0) store->setInt("level_pass", c.levelPass);
        });
        enterPages();
        for (int p = 0; p < c.page; ++p) tap(kNextPage);
        EXPECT_EQ(text(kTitle), c.title);
        EXPECT_EQ(page(), c.buttons);
    }
}

TEST_F(PagesTest, AnOpenButtonStoresItsLevelAndLoadsItsSceneHalfASecondLater) {
    openMenu([&] {
        store->setInt("level_pass", 2);
        levelTable().items[2] = {0, 7};
    });
    enterPages();
    const int loadsBefore = engine.scenes().loadCount();
    tap(levelButton(2));  // shows "3": global level 2
    EXPECT_EQ(stored("level_select"), 2);
    EXPECT_EQ(game::LevelTable::LocalLevel(), 7) << "the lookup records the level's local level";
    EXPECT_TRUE(shown(kLoading));
    frames(28);  // 28/60 s after the click: still short of half a second
    EXPECT_EQ(engine.scenes().loadCount(), loadsBefore);
    EXPECT_EQ(engine.scenes().activeName(), "Menu");
    frames(3);  // 31/60 s
    EXPECT_EQ(engine.scenes().loadCount(), loadsBefore + 1);
    EXPECT_EQ(engine.scenes().activeName(), levelTable().levelNames.at(0));
}

TEST_F(PagesTest, ALockedButtonStoresAndLoadsNothing) {
    openMenu([&] { store->setInt("level_select", 5); });
    enterPages();
    const int loadsBefore = engine.scenes().loadCount();
    tap(levelButton(1));
    frames(60);
    EXPECT_EQ(stored("level_select"), 5);
    EXPECT_FALSE(shown(kLoading));
    EXPECT_EQ(engine.scenes().loadCount(), loadsBefore);
}

TEST_F(PagesTest, PagingHidesThePageButtonAtEachEnd) {
    struct Step {
        const char* press;
        int page;
        bool preShown, nextShown;
    };
    const struct {
        int levels;
        int pages;
        std::vector<Step> steps;
    } cases[] = {
        {30, 3, {{"next", 1, true, true}, {"next", 2, true, false}, {"prev", 1, true, true}, {"prev", 0, false, true}}},
        // 25 levels make two pages; levels 21 to 25 have no button.
        {25, 2, {{"next", 1, true, false}, {"prev", 0, false, true}}},
        // One page: the buttons swap and the page stays.
        {10, 1, {{"next", 0, true, false}, {"prev", 0, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        openMenu([&] {
            levels(c.levels);
            store->setInt("level_pass", 100);
        });
        EXPECT_EQ(menu()->m_PageCount, c.pages);
        enterPages();
        EXPECT_FALSE(shown(kPrePage)) << "hidden from the start";
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.press);
            if (std::string(s.press) == "next")
                menu()->OnNextPage();  // pressed in code: in the one-page case the button is hidden
            else
                menu()->OnPrePage();
            EXPECT_EQ(menu()->m_startPage, s.page);
            EXPECT_EQ(text(kTitle), "Chapter " + std::to_string(s.page + 1));
            EXPECT_EQ(text(levelButton(0) + "/Number"), std::to_string(s.page * 10 + 1));
            EXPECT_EQ(shown(kPrePage), s.preShown);
            EXPECT_EQ(shown(kNextPage), s.nextShown);
        }
    }
}

TEST_F(PagesTest, BackReturnsToTheShowroomAndTheProgressIsReadAnewOnEachVisit) {
    openMenu();
    enterPages();
    EXPECT_EQ(page(), locks({"1"}));
    tap(std::string(kCard) + "/BackBtn");
    EXPECT_TRUE(shown(kShowroom));
    EXPECT_FALSE(shown(kLevels));
    store->setInt("level_pass", 1);  // a level completed elsewhere
    enterPages();
    EXPECT_EQ(page(), locks({"1", "2"}));
}

}  // namespace
