// Broadcast: listeners hear what is published while their subscription lives, in the order they
// subscribed; a listener may subscribe, unsubscribe (itself included) or publish while it is being
// told; either side may go first; and telling allocates nothing.
#include "engine/core/broadcast.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/alloc_count/alloc_count.h"

namespace {

using Numbers = engine::Broadcast<int>;

TEST(Broadcast, ListenersHearInOrderUntilTheirSubscriptionGoes) {
    Numbers b;
    std::vector<std::string> heard;
    // The returned subscription has to be kept in a variable, since the listener is dropped as
    // soon as the subscription is destroyed.
    auto first = b.subscribe([&](const int& n) { heard.push_back("a" + std::to_string(n)); });
    {
        auto second = b.subscribe([&](const int& n) { heard.push_back("b" + std::to_string(n)); });
        b.publish(1);
        EXPECT_EQ(b.listenerCount(), 2u);
    }
    b.publish(2);
    first.reset();
    first.reset();  // twice is harmless
    b.publish(3);
    // Event 1 reaches both listeners, event 2 comes after the inner scope has ended b's
    // subscription, and event 3 finds nobody left.
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(b.listenerCount(), 0u);
    EXPECT_FALSE(first.active());
}

TEST(Broadcast, AMovedSubscriptionListensOnceAndTheOneMovedIntoStopsItsOwn) {
    Numbers b;
    int a = 0, c = 0;
    auto x = b.subscribe([&](const int&) { ++a; });
    auto y = b.subscribe([&](const int&) { ++c; });
    Numbers::Subscription moved(std::move(x));
    b.publish(0);
    y = std::move(moved);  // y's own listener (c) stops; it now holds a's
    b.publish(0);
    // One from each publish: a's listener was carried from x to moved to y without being doubled
    // or lost. c heard the first event and was dropped by the assignment.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(b.listenerCount(), 1u);
}

TEST(Broadcast, ChangesMadeWhileTellingTakeEffectForTheNextEvent) {
    Numbers b;
    std::vector<std::string> heard;
    // Declared empty before the listeners because the first lambda has to name subscriptions that
    // do not exist yet.
    std::optional<Numbers::Subscription> self, other, late;
    // The first listener drops itself and the third, and subscribes a fourth.
    self = b.subscribe([&](const int& n) {
        heard.push_back("self" + std::to_string(n));
        // The lambda goes on using its captures after dropping its own subscription, so the
        // broadcast has to keep the running callable alive until it returns.
        self.reset();
        other.reset();
        late = b.subscribe([&](const int& m) { heard.push_back("late" + std::to_string(m)); });
    });
    auto keep = b.subscribe([&](const int& n) { heard.push_back("keep" + std::to_string(n)); });
    other = b.subscribe([&](const int& n) { heard.push_back("other" + std::to_string(n)); });
    b.publish(1);
    b.publish(2);
    // A dropped listener whose turn has not come is skipped within the same event, so there is no
    // "other1", while one added during the event waits for the next, so there is no "late1".
    EXPECT_EQ(heard, (std::vector<std::string>{"self1", "keep1", "keep2", "late2"}));
    EXPECT_EQ(b.listenerCount(), 2u);
}

TEST(Broadcast, AListenerMayPublishAndEveryoneHearsBothEvents) {
    Numbers b;
    std::vector<int> first, second;
    auto s1 = b.subscribe([&](const int& n) {
        first.push_back(n);
        // The test for 1 ends the recursion. The inner publish runs to its end before the outer
        // one moves on, so the second listener gets 2 and then 1.
        if (n == 1) b.publish(2);
    });
    auto s2 = b.subscribe([&](const int& n) { second.push_back(n); });
    b.publish(1);
    EXPECT_EQ(first, (std::vector<int>{1, 2}));
    EXPECT_EQ(second, (std::vector<int>{2, 1})) << "the inner event reaches the second listener first";
}

TEST(Broadcast, ASubscriptionOutlivingItsBroadcastIsHarmlessAndSoIsTheReverse) {
    Numbers::Subscription outlives;
    int heard = 0;
    {
        Numbers b;
        outlives = b.subscribe([&](const int&) { ++heard; });
        b.publish(0);
    }
    EXPECT_FALSE(outlives.active());
    // Resetting after the broadcast has died must not reach back into it.
    outlives.reset();
    EXPECT_EQ(heard, 1);

    auto b = std::make_unique<Numbers>();
    {
        auto gone = b->subscribe([&](const int&) { ++heard; });
    }
    b->publish(0);
    EXPECT_EQ(heard, 1);
}

TEST(Broadcast, TellingListenersAllocatesNothing) {
    struct Wide {
        double values[16] = {};
    };
    engine::Broadcast<Wide> b;
    double sum = 0;
    auto s1 = b.subscribe([&](const Wide& w) { sum += w.values[0]; });
    auto s2 = b.subscribe([&](const Wide& w) { sum += w.values[15]; });
    Wide w;
    w.values[0] = 1;
    w.values[15] = 2;
    // Anything set up on first use is allocated here, before the count is taken.
    b.publish(w);  // warm
    const std::size_t before = testsupport::allocationCount();
    for (int i = 0; i < 100; ++i) b.publish(w);
    EXPECT_EQ(testsupport::allocationCount() - before, 0u);
    // 101 publishes, the warm one included, each add 1 + 2, which shows that both listeners really
    // ran while nothing was allocated.
    EXPECT_EQ(sum, 303.0);
}

}  // namespace
