// Store links: one kept-across-loads StoreView made on first use, the addresses it opens.
#include "game/services/corvane_globals.h"
#include "game/services/store_view.h"
#include "tests/game/services_fixture.h"

using game::CorvaneGlobals;
using game::StoreView;
using servicestest::ServicesTest;

namespace {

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
    engine.world().destroySceneObjects();
    StoreView::MoreGame();
    EXPECT_EQ(StoreView::live(), first);
    EXPECT_EQ(storeViewObjects(), 1u);
    engine.world().destroy(&first->object());
    frames(1);
    EXPECT_EQ(StoreView::live(), nullptr);
    StoreView::RateGame();
    EXPECT_NE(StoreView::live(), nullptr);
    EXPECT_EQ(storeViewObjects(), 1u);
    EXPECT_EQ(engine::os::openedUrls().size(), 3u);
}

TEST_F(StoreLinks, AnEmptyBundleIdGivesTheBareRateAddress) {
    const std::string saved = CorvaneGlobals::BundleId;
    CorvaneGlobals::BundleId.clear();
    StoreView::RateGame();
    CorvaneGlobals::BundleId = saved;
    EXPECT_EQ(engine::os::openedUrls(), std::vector<std::string>{"market://details?id="});
    StoreView::RegisterCallBack([] { FAIL() << "never raised"; });
    frames(3);
}

}  // namespace
