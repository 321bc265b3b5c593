// The showroom and shop of the shipped main menu: trucks on show, stepping through them, buying,
// choosing, the rewarded video and the store links, pressed through the UI as a player would.
#include <iterator>
#include <string>
#include <vector>

#include "game/catalogue/coins.h"
#include "tests/game/frontend_fixture.h"

namespace {

using namespace frontendtest;
using game::CargoMainMenu;

// Drives the showroom by tapping buttons, running frames and comparing labels, visible buttons and
// stored values. The callback given to openMenu edits the store or the truck table after the scene
// is built and before the menu's first frame reads them. The store lives for a whole test, so a
// second openMenu sees what the first one wrote, and looped cases must rewrite the values they
// depend on. The coin sums and the card text are also checked directly, without an engine.
const std::string kPrev = std::string(kShowroom) + "/PrevCarBtn";
const std::string kNext = std::string(kShowroom) + "/NextCarBtn";
const std::string kBuy = std::string(kShowroom) + "/BuyBtn";
const std::string kPrice = std::string(kShowroom) + "/BuyBtn/Price";
const std::string kShowroomSelect = std::string(kShowroom) + "/SelectBtn";
const std::string kCoins = std::string(kShowroom) + "/CoinBox/CoinLabel";
const std::string kVideo = std::string(kShowroom) + "/VideoBtn";

class ShowroomTest : public FrontendTest {
protected:
    /// The names of the trucks whose objects are active: the one on show.
    [[nodiscard]] std::vector<std::string> trucksOnShow() {
        // Returns a list rather than one name, so that a comparison also fails when two trucks are
        // active at once or none is.
        std::vector<std::string> out;
        for (const auto& v : menu()->_spawnedVehicles)
            if (v && v->object().activeInHierarchy()) out.push_back(v->object().name());
        return out;
    }
};

TEST_F(ShowroomTest, FirstRunShowsTwentyCoinsTheFreeTruckOwnedAndThePriceOfEveryOther) {
    openMenu();
    CargoMainMenu& m = *menu();
    EXPECT_EQ(text(kCoins), "20");
    EXPECT_FALSE(store->hasKey("total_coin")) << "twenty by default, not by a write";
    ASSERT_EQ(m._spawnedVehicles.size(), 3u) << "every truck of the table is spawned";
    EXPECT_EQ(trucksOnShow(), std::vector<std::string>{"Hauler"});
    EXPECT_EQ(vehicle::playerVehicle(), m._spawnedVehicles[0].get());
    EXPECT_EQ(stored("Hauler"), 1) << "the first truck is owned from the first start";
    EXPECT_TRUE(shown(kShowroomSelect));
    EXPECT_FALSE(shown(kBuy));
    EXPECT_FALSE(shown(kPrev));
    EXPECT_TRUE(shown(kNext));
    auto* cam = at("/Camera");
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->getComponent<vehicle::CarSelectionCamera>()->enabled()) << "the showroom camera circles the truck";

    // Rows follow the table's order after Hauler, since each pass taps next once and then checks
    // the truck it lands on.
    const struct {
        const char* truck;
        const char* price;
    } others[] = {{"Scout", "300"}, {"Titan", "800"}};
    for (const auto& o : others) {
        SCOPED_TRACE(o.truck);
        tap(kNext);
        EXPECT_EQ(trucksOnShow(), std::vector<std::string>{o.truck});
        EXPECT_EQ(vehicle::playerVehicle()->object().name(), o.truck);
        EXPECT_TRUE(shown(kBuy));
        EXPECT_FALSE(shown(kShowroomSelect));
        EXPECT_EQ(text(kPrice), o.price);
        // The -1 is the fallback of stored(), so it means a missing key; a written "not owned"
        // would read 0.
        EXPECT_EQ(stored(o.truck), -1) << "not owned, and nothing written for it";
    }
}

TEST_F(ShowroomTest, StepsThroughTheTrucksHidingTheButtonAtEachEnd) {
    struct Step {
        const char* press;  // "next" or "prev"
        int index;
        bool prevShown, nextShown;
    };
    const struct {
        int trucks;
        std::vector<Step> steps;
    } cases[] = {
        {3, {{"next", 1, true, true}, {"next", 2, true, false}, {"prev", 1, true, true}, {"prev", 0, false, true}}},
        // With one truck the buttons swap and the truck on show never changes.
        {1, {{"next", 0, true, false}, {"prev", 0, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.trucks) + " trucks");
        // Shortened before the first frame, so the menu spawns just this many trucks.
        openMenu([&] { vehicleTable().vehicleInfoItems.resize(static_cast<std::size_t>(c.trucks)); });
        EXPECT_EQ(menu()->selectedIndex, 0);
        EXPECT_FALSE(shown(kPrev));
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.press);
            if (std::string(s.press) == "next")
                menu()->NextCar();  // the next button itself is hidden in the one-truck case
            else
                menu()->PrevCar();
            // In the one-truck case the index stays 0 for both presses while the two buttons still
            // change places.
            EXPECT_EQ(menu()->selectedIndex, s.index);
            EXPECT_EQ(trucksOnShow(), std::vector<std::string>{menu()->vehicleName(s.index)});
            EXPECT_EQ(shown(kPrev), s.prevShown);
            EXPECT_EQ(shown(kNext), s.nextShown);
        }
    }
}

TEST_F(ShowroomTest, BuyingNeedsEnoughCoinsAndNeverChoosesTheTruck) {
    // The price is 300: an exact balance buys and leaves 0, one coin less is refused and keeps
    // 299, and 1000 leaves 700.
    const struct {
        int coins;
        bool buys;
        int coinsAfter;
    } cases[] = {{300, true, 0}, {299, false, 299}, {1000, true, 700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        // toasts() counts over all recorded events, so the refusal from the 299 case would
        // otherwise be counted again in the 1000 case.
        engine.events().clear();
        openMenu([&] {
            store->setInt("total_coin", c.coins);
            store->setInt("vehicle_select", 0);
            // The first case leaves Scout owned in the shared store; without this reset the 299
            // case would have nothing to buy.
            store->setInt("Scout", 0);
        });
        EXPECT_EQ(text(kCoins), std::to_string(c.coins));
        tap(kNext);
        tap(kBuy);
        EXPECT_EQ(stored("total_coin"), c.coinsAfter);
        EXPECT_EQ(text(kCoins), std::to_string(c.coinsAfter));
        EXPECT_EQ(stored("Scout"), c.buys ? 1 : 0);
        EXPECT_EQ(shown(kShowroomSelect), c.buys);
        EXPECT_EQ(shown(kBuy), !c.buys);
        EXPECT_EQ(toasts("Your money is not enough!"), c.buys ? 0 : 1);
        EXPECT_EQ(stored("vehicle_select"), 0) << "buying does not choose the truck";
    }
}

TEST_F(ShowroomTest, APriceBelowZeroAtTheTopOfTheRangeHoldsTheBalanceAtTheLimit) {
    // Prices are content: a negative one pays the buyer, and must not wrap the balance round.
    openMenu([&] {
        // Paying -1000 would give 2147484000, which is 353 above the 32-bit maximum, so the
        // balance stops at 2147483647.
        store->setInt("total_coin", 2147483000);
        store->setInt("Scout", 0);
        for (auto& item : vehicleTable().vehicleInfoItems)
            if (item.prefab.rootName == "Scout") item.price = -1000;
    });
    tap(kNext);
    tap(kBuy);
    EXPECT_EQ(stored("Scout"), 1);
    EXPECT_EQ(stored("total_coin"), 2147483647);
    EXPECT_EQ(text(kCoins), "2147483647");
}

TEST(Coins, SumsAndDifferencesHoldAtThe32BitLimits) {
    // The minimum is written as a subtraction because 2147483648 does not fit an int, so negating
    // that literal would not give an int expression.
    constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
    // Each row runs both functions on the same pair. Spending the minimum from -5 gives
    // 2147483643, which fits, although the minimum itself cannot be negated in 32 bits; so
    // spending cannot be done by negating the change in an int and adding it.
    const struct {
        int balance, change, added, spent;
    } cases[] = {
        {20, 100, 120, -80},
        {2147483600, 100, kMax, 2147483500},
        {kMax, 1, kMax, kMax - 1},
        {kMin, -1, kMin, kMin + 1},
        {-5, kMin, kMin, 2147483643},
        {0, kMin, kMin, kMax},  // spending the lowest price holds at the top, not at the bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " and " + std::to_string(c.change));
        EXPECT_EQ(game::coins::add(c.balance, c.change), c.added);
        EXPECT_EQ(game::coins::spend(c.balance, c.change), c.spent);
    }
}

TEST_F(ShowroomTest, SelectStoresTheTruckAndTheNextVisitOpensOnTheFirstOneAgain) {
    // Titan is at index 2, two steps from the start, and must be owned for the select button to
    // appear there.
    openMenu([&] { store->setInt("Titan", 1); });
    tap(kNext);
    tap(kNext);
    ASSERT_TRUE(shown(kShowroomSelect)) << "an owned truck offers the select button";
    tap(kShowroomSelect);
    EXPECT_EQ(stored("vehicle_select"), 2);

    // Loads the menu again on the same store, so the stored choice of 2 is present and the
    // showroom still opens on index 0.
    openMenu();
    EXPECT_EQ(menu()->selectedIndex, 0);
    EXPECT_EQ(trucksOnShow(), std::vector<std::string>{"Hauler"});
    EXPECT_EQ(stored("vehicle_select"), 2) << "kept until select is pressed again";
}

// One run of the rewarded video. The end action matters only when an advert is ready, and a
// coinsBefore of 20 means that the balance key is left unwritten.
struct VideoCase {
    const char* name;
    bool ready;
    sdk::EndAction end;
    bool leaveMenuFirst;
    int coinsAfter;
    int coinsBefore = 20;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class RewardedVideoTest : public ShowroomTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(RewardedVideoTest, PaysOneHundredOnlyWhenWatchedToTheEnd) {
    const VideoCase& c = GetParam();
    // Scripted before the menu opens, because the first loads happen in the frames that follow.
    if (!c.ready) nets.scriptLoads("rewarded", {false, false, false});
    openMenu([&] {
        if (c.coinsBefore != 20) store->setInt("total_coin", c.coinsBefore);
    });
    frames(3);  // the consent answer, the ad service's start and its first loads
    tap(kVideo);
    EXPECT_EQ(toasts("VIDEO IS NOT READY!"), c.ready ? 0 : 1);
    // The simulated viewer waits, so a ready advert is still on screen here and stays until
    // endAdvert.
    ASSERT_EQ(nets.onScreen() != nullptr, c.ready);
    if (c.leaveMenuFirst) {
        // Leaves while the advert is still up, so the reward arrives with no menu alive and has to
        // reach the store without it.
        ASSERT_TRUE(engine.scenes().loadScene("level_builder_1"));
        engine.frame();
        ASSERT_EQ(menu(), nullptr);
    }
    if (c.ready) {
        ASSERT_TRUE(nets.endAdvert(c.end));
    }
    frames(2);
    // The fallback of 20 matches the default balance, so an unpaid case passes without the key
    // having been written.
    EXPECT_EQ(stored("total_coin", 20), c.coinsAfter);
    if (!c.leaveMenuFirst) {
        // Skipped once the menu has gone, as its coin label went with the scene.
        EXPECT_EQ(text(kCoins), std::to_string(c.coinsAfter));
    }
}

// A watched video turns 20 into 120. From 2147483600 the same hundred would end 53 above the
// limit, so 2147483647 is expected. The case names become part of the test names, so they must be
// unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Showroom, RewardedVideoTest,
    ::testing::Values(VideoCase{"Watched", true, sdk::EndAction::Finish, false, 120},
                      VideoCase{"ClosedEarly", true, sdk::EndAction::Close, false, 20},
                      VideoCase{"NothingReady", false, sdk::EndAction::Finish, false, 20},
                      // The reward is the player's even when the menu has gone by the time the advert closes.
                      VideoCase{"MenuGone", true, sdk::EndAction::Finish, true, 120},
                      // A reward that would pass the 32-bit limit holds there, in the menu or after it.
                      VideoCase{"AtTheLimit", true, sdk::EndAction::Finish, false, 2147483647, 2147483600},
                      VideoCase{"AtTheLimitMenuGone", true, sdk::EndAction::Finish, true, 2147483647, 2147483600}),
    [](const ::testing::TestParamInfo<VideoCase>& i) { return std::string(i.param.name); });

TEST_F(ShowroomTest, RateAndMoreGamesOpenTheStorePages) {
    openMenu();
    tap(std::string(kShowroom) + "/RateBtn");
    tap(std::string(kShowroom) + "/MoreGamesBtn");
    const auto& urls = engine::os::openedUrls();
    // An assertion that stops the test, since the lines below index both entries.
    ASSERT_EQ(urls.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the address open.
    EXPECT_EQ(urls[0].rfind("market://details?id=", 0), 0u) << urls[0];
    EXPECT_EQ(urls[1].rfind("market://developer?id=", 0), 0u) << urls[1];
}

TEST_F(ShowroomTest, AnEmptyTruckTableSaysSoAndLeavesNothingToBuyOrChoose) {
    // Emptied before the first frame, so the menu starts with no truck to spawn or to make the
    // player's.
    openMenu([&] { vehicleTable().vehicleInfoItems.clear(); });
    frames(2);
    EXPECT_TRUE(engine::log().contains("CargoMainMenu: the vehicle table lists no trucks"));
    for (const std::string& b : {kBuy, kShowroomSelect, kPrev, kNext}) EXPECT_FALSE(shown(b)) << b;
    // Called directly because the buttons are hidden. The index is 0 with no entry behind it, so
    // each handler has to cope with an empty list.
    menu()->NextCar();
    menu()->PrevCar();
    menu()->OnBuyCar();
    EXPECT_EQ(menu()->selectedIndex, 0);
    EXPECT_EQ(vehicle::playerVehicle(), nullptr);
    EXPECT_TRUE(shown(kVideo)) << "coins can still be earned";
}

}  // namespace

// The truck card follows the truck on show; its figures are each truck's own settings, and the
// marks say where it is the best or the least of the three.
TEST_F(ShowroomTest, TheTruckCardNamesTheTruckOnShowAndWhatSetsItApart) {
    openMenu();
    const std::string name = std::string(kShowroom) + "/TruckCard/Name";
    const std::string figures = std::string(kShowroom) + "/TruckCard/Figures";
    const struct {
        const char* truck;
        // A figure that ends in a newline also proves that no mark follows it, because marks such
        // as " - fastest" come before the line break.
        std::vector<const char*> says, never;
    } cards[] = {
        {"Hauler", {"Top speed 79 km/h\n", "Grip 1.60\n", "Bed 1.5 x 2.1 m", "Balanced"}, {"fastest", "slowest", "biggest"}},
        {"Scout", {"Top speed 101 km/h - fastest", "Grip 1.70 - best grip", "Bed 1.4 x 2.0 m - smallest"}, {"Balanced"}},
        {"Titan", {"Top speed 68 km/h - slowest", "Grip 1.50 - least grip", "Bed 1.8 x 2.6 m - biggest"}, {"Balanced"}},
    };
    for (std::size_t i = 0; i < std::size(cards); ++i) {
        SCOPED_TRACE(cards[i].truck);
        // The first row is the truck on show when the menu opens, so only later rows need a step.
        if (i > 0) tap(kNext);
        EXPECT_EQ(text(name), cards[i].truck);
        const std::string card = text(figures);
        for (const char* s : cards[i].says) EXPECT_NE(card.find(s), std::string::npos) << card;
        for (const char* s : cards[i].never) EXPECT_EQ(card.find(s), std::string::npos) << card;
        const auto* shownTruck = menu()->shownVehicle();
        ASSERT_NE(shownTruck, nullptr);
        // The factor 3.6 turns metres per second into km/h. The floats are compared exactly, so
        // figuresOf must arrive at the very same value.
        EXPECT_EQ(game::figuresOf(*shownTruck, cards[i].truck).topSpeed, shownTruck->maxSpeed * 3.6f);
    }
    // Steps back from Titan, to show that the card follows the truck in both directions.
    tap(kPrev);
    EXPECT_EQ(text(name), "Scout");
}

TEST(TruckCard, MarksOnlyWhatIsTheBestOrTheLeastAndNothingWhenAllAreAlike) {
    // The two trucks differ in top speed alone; grip and bed are equal, so only speed can earn a
    // mark.
    const game::TruckFigures a{"A", 80.f, 1.6f, {1.5f, 2.f}}, b{"B", 100.f, 1.6f, {1.5f, 2.f}};
    EXPECT_EQ(game::describe(a, {a}), "Top speed 80 km/h\nGrip 1.60\nBed 1.5 x 2.0 m") << "alone: nothing to compare";
    // The second argument is the whole group compared, including the truck being described.
    const std::string slow = game::describe(a, {a, b}), fast = game::describe(b, {a, b});
    EXPECT_NE(slow.find("80 km/h - slowest"), std::string::npos) << slow;
    EXPECT_NE(fast.find("100 km/h - fastest"), std::string::npos) << fast;
    for (const std::string& s : {slow, fast}) {
        // The search is case-sensitive: the figure's label is "Grip", so lower-case "grip" would
        // come from a mark such as "best grip".
        EXPECT_EQ(s.find("grip"), std::string::npos) << "equal grip is no mark: " << s;
        // A truck that already carries a speed mark is not called balanced, even though its other
        // figures are level.
        EXPECT_EQ(s.find("Balanced"), std::string::npos) << s;
    }
}
