// Store links: one kept-across-loads StoreView made on first use, the addresses it opens.
#include "engine/os/platform.h"
#include "engine/os/url_opener.h"
#include "engine/ui/ui.h"
#include "game/services/bubble_info_ugui.h"
#include "game/services/corvane_globals.h"
#include "game/services/store_view.h"
#include "tests/game/services_fixture.h"

using game::CorvaneGlobals;
using game::StoreView;
using servicestest::ServicesTest;

namespace {

// Calls the static store links and reads back the addresses recorded by the platform layer. The
// first call makes a root object named "#StoreView"; later calls reuse it through
// StoreView::live() until it is destroyed, and the next call then makes another. Counting the
// roots of that name exposes a duplicate. The last test switches to the desktop platform and turns
// recording off so that opening a page can really fail.
class StoreLinks : public ServicesTest {
protected:
    [[nodiscard]] std::size_t storeViewObjects() {
        std::size_t n = 0;
        for (const auto& r : engine.world().roots())
            if (r->name() == "#StoreView") ++n;
        return n;
    }
};

TEST_F(StoreLinks, RateTwiceMakesOneObjectAndOpensTheRateAddressTwiceInTheSameFrame) {
    StoreView::RateGame();
    // No frame runs between the two calls, so the second has to find the object the first one just
    // made.
    StoreView::RateGame();
    EXPECT_EQ(storeViewObjects(), 1u);
    const std::string rate = "market://details?id=" + CorvaneGlobals::BundleId;
    EXPECT_EQ(engine::os::openedUrls(), (std::vector<std::string>{rate, rate})) << "opened at once, not a frame later";
    EXPECT_TRUE(StoreView::live()->object().keepAcrossLoads());
    StoreView::MoreGame();
    EXPECT_EQ(engine::os::openedUrls().back(), std::string("market://developer?id=") + StoreView::kDeveloperId);
}

TEST_F(StoreLinks, TheSameViewServesAfterASceneLoadAndANewOneAfterItIsDestroyed) {
    StoreView::RateGame();
    StoreView* first = StoreView::live();
    // Removes what a scene load would remove. The view survives because its object is kept across
    // loads.
    engine.world().destroySceneObjects();
    StoreView::MoreGame();
    EXPECT_EQ(StoreView::live(), first);
    EXPECT_EQ(storeViewObjects(), 1u);
    // live() is read a frame after the destroy, so nothing is claimed about its value within the
    // same frame.
    engine.world().destroy(&first->object());
    frames(1);
    EXPECT_EQ(StoreView::live(), nullptr);
    StoreView::RateGame();
    EXPECT_NE(StoreView::live(), nullptr);
    EXPECT_EQ(storeViewObjects(), 1u);
    // One address for each call: rate, more games, then rate again from the new view.
    EXPECT_EQ(engine::os::openedUrls().size(), 3u);
}

TEST_F(StoreLinks, AnEmptyBundleIdGivesTheBareRateAddress) {
    // BundleId is shared by the whole test program, so it is put back straight after the call;
    // left empty, it would change the addresses that other tests expect.
    const std::string saved = CorvaneGlobals::BundleId;
    CorvaneGlobals::BundleId.clear();
    StoreView::RateGame();
    CorvaneGlobals::BundleId = saved;
    EXPECT_EQ(engine::os::openedUrls(), std::vector<std::string>{"market://details?id="});
    // The callback fails the test if it runs, and the three frames give a delayed call time to
    // show up.
    StoreView::RegisterCallBack([] { FAIL() << "never raised"; });
    frames(3);
}

// A desktop has no store app: the buttons open the store's web pages, and a page that nothing could
// open is told in a toast rather than lost in silence.
TEST_F(StoreLinks, OnADesktopTheWebPagesOpenAndAFailedOpenIsTold) {
    engine::os::setPlatform(engine::os::Platform::DesktopPlayer);
    StoreView::RateGame();
    StoreView::MoreGame();
    EXPECT_EQ(engine::os::openedUrls(),
              (std::vector<std::string>{CorvaneGlobals::APP_URL,
                                        std::string(StoreView::kDeveloperPage) + StoreView::kDeveloperId}));
    EXPECT_EQ(engine.events().count("toast"), 0u);

    // The toast's text line, as a scene holds it.
    engine::SceneObject* line = engine.world().createObject("Line");
    line->addComponent<engine::ui::RectTransform>();
    auto toast = engine::makeComponent<game::BubbleInfoUGUI>();
    // The text line is set before the component joins its object, so it is already there when the
    // creation hook runs.
    toast->m_Text = line->addComponent<engine::ui::Text>();
    engine.world().createObject("Toast")->addComponent(std::move(toast));
    frames(1);
    // With recording on, the address would only be listed. Turning it off makes the call use the
    // opener, whose path names no program.
    engine::os::setUrlRecording(false);
    engine::os::setUrlOpener("/nonexistent/tovren-opener");
    StoreView::RateGame();
    // The toast must be the last event, and its text includes the address so that the player can
    // still open the page by hand.
    const auto events = engine.events().take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, "toast");
    EXPECT_EQ(events.back().text("text"), "Nothing could open the store page " + CorvaneGlobals::APP_URL);
}

}  // namespace
