// Telling the player about the store: a failed write once for each stretch of failures, a damaged
// store moved aside once a run with where the old file went; the game goes on either way.
#include <sqlite3.h>

#include <fstream>

#include "engine/ui/text.h"
#include "game/services/bubble_info_ugui.h"
#include "game/services/store_notice.h"
#include "tests/game/services_fixture.h"

using game::BubbleInfoUGUI;
using game::StoreNotice;
using servicestest::ServicesTest;

namespace {

class Notice : public ServicesTest {
protected:
    void TearDown() override {
        unlock();
        ServicesTest::TearDown();
    }
    /// The toast line and the notice, as the menu holds them.
    void makeMenu() {
        engine::SceneObject* canvas = engine.world().createObject("ToastCanvas");
        engine::SceneObject* line = engine.world().createObject("Toast", canvas);
        toast = line->addComponent<engine::ui::Text>();
        line->setActive(false);
        auto b = engine::makeComponent<BubbleInfoUGUI>();
        b->m_Text = toast;
        canvas->addComponent(std::move(b));
        canvas->addComponent<StoreNotice>();
    }
    /// Another process takes the store's write lock.
    void lock() {
        ASSERT_EQ(sqlite3_open(store->file().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void unlock() {
        if (!other) return;
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
    }
    [[nodiscard]] std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const auto& e : engine.events().all())
            if (e.kind == "toast") out.push_back(e.text("text"));
        return out;
    }

    engine::Ref<engine::ui::Text> toast;
    sqlite3* other = nullptr;
};

TEST_F(Notice, AFailedWriteIsToldOnceForEachStretchAndTheGameGoesOnWithTheValue) {
    makeMenu();
    frames(2);
    lock();
    EXPECT_FALSE(engine::settings().setInt("level_pass", 4));
    EXPECT_FALSE(engine::settings().setInt("coins", 50));
    EXPECT_EQ(toasts(), std::vector<std::string>{StoreNotice::kCannotSave});
    EXPECT_TRUE(toast->object().activeSelf());
    EXPECT_EQ(engine::settings().getInt("level_pass", 0), 4);
    frames(90);
    unlock();
    EXPECT_TRUE(engine::settings().setInt("coins", 60));
    lock();
    EXPECT_FALSE(engine::settings().setInt("coins", 70));
    EXPECT_EQ(toasts(), (std::vector<std::string>{StoreNotice::kCannotSave, StoreNotice::kCannotSave}))
        << "told again once writes that had recovered fail anew";
}

TEST_F(Notice, AFailureBeforeTheToastExistsIsToldWhenItComes) {
    engine.world().createObject("Notice")->addComponent<StoreNotice>();
    lock();
    EXPECT_FALSE(engine::settings().setInt("coins", 1));
    frames(3);
    EXPECT_TRUE(toasts().empty());
    makeMenu();  // its own notice stays inert
    frames(2);
    EXPECT_EQ(toasts(), std::vector<std::string>{StoreNotice::kCannotSave});
}

TEST_F(Notice, AStoreMovedAsideAtStartIsToldOnceARunWithWhereTheOldFileWent) {
    // A store that is not a database: opening it moves it aside.
    engine::setCurrentSettings(nullptr);
    store.reset();
    const auto folder = dir.path() / "damaged";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "settings.db") << "this is not a database, it is a shopping list";
    std::string error;
    store = engine::Settings::open(folder, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_FALSE(store->movedAside().empty());
    engine::setCurrentSettings(store.get());

    makeMenu();
    frames(2);
    EXPECT_EQ(toasts(), std::vector<std::string>{StoreNotice::movedAsideText(store->movedAside().string())});
    EXPECT_NE(toasts()[0].find(store->movedAside().string()), std::string::npos);
    // The menu again (a later load): the notice is not given twice in a run.
    engine.world().destroyAll();
    BubbleInfoUGUI::bInit() = false;
    makeMenu();
    frames(2);
    EXPECT_EQ(toasts().size(), 1u);
}

}  // namespace
