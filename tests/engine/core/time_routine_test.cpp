// Clocks, the fixed physics step, routines and their waits, and the shared random generator.
#include <gtest/gtest.h>

#include "engine/core/core.h"

using engine::Engine;
using engine::Routine;

namespace {

struct Counter : engine::Component {
    int physics = 0;
    void onPhysicsStep() override { ++physics; }
};

// The cap applies to the scaled clock only: the 2.0 s stall gives a deltaTime of 1/3, while
// realtimeSinceStartup takes it whole, 0.1 + 2.0 = 2.1. With a time scale of 0 game time stands
// still but frames are still counted.
TEST(Clock, FrameTimeIsCappedAndScaled) {
    Engine e;
    e.frame(0.1);
    EXPECT_FLOAT_EQ(e.clock().deltaTime, 0.1f);
    e.frame(2.0);  // a stall
    EXPECT_FLOAT_EQ(e.clock().deltaTime, 1.f / 3.f);
    EXPECT_DOUBLE_EQ(e.clock().realtimeSinceStartup, 2.1);
    e.clock().timeScale = 0.f;
    const double t = e.clock().time;
    e.frame(0.1);
    EXPECT_EQ(e.clock().deltaTime, 0.f);
    EXPECT_EQ(e.clock().time, t);
    EXPECT_EQ(e.clock().frameCount, 3);
}

TEST(Clock, PhysicsStepsFollowGameTime) {
    struct Case {
        float scale;
        int frames;
        int wantSteps;
    };
    // At scale 1, 60 frames of 1/60 s make one second of game time and 50 steps, so a step is 0.02
    // s. Scale 2 reaches the same second in 30 frames. At 0.000001 the whole run adds up to a
    // millionth of a second, far short of one step. The tolerance of 1 allows for rounding in the
    // summed frame times.
    for (Case c : {Case{1.f, 60, 50}, Case{0.f, 60, 0}, Case{0.000001f, 60, 0}, Case{2.f, 30, 50}}) {
        Engine e;
        auto* counter = e.world().createObject("c")->addComponent<Counter>();
        e.clock().timeScale = c.scale;
        for (int i = 0; i < c.frames; ++i) e.frame(1.0 / 60.0);
        EXPECT_NEAR(counter->physics, c.wantSteps, 1) << "scale " << c.scale;
    }
}

// Goes through the four kinds of wait in turn and logs the frame number at each resumption, so the
// log shows both the order and the frame in which each wait ended.
struct RoutineWaiter : engine::Component {
    std::vector<std::string> log;
    Routine waits() {
        log.push_back("begin");
        co_await engine::nextFrame();
        log.push_back("next@" + std::to_string(engine::time().frameCount));
        co_await engine::seconds(0.5f);
        log.push_back("seconds@" + std::to_string(engine::time().frameCount));
        co_await engine::endOfFrame();
        log.push_back("end@" + std::to_string(engine::time().frameCount));
        co_await engine::until([] { return engine::time().realtimeSinceStartup >= 2.0; });
        log.push_back("until@" + std::to_string(engine::time().frameCount));
    }
};

TEST(Routines, FourWaitsResumeWhereTheySay) {
    Engine e;
    auto* w = e.world().createObject("w")->addComponent<RoutineWaiter>();
    e.frame();  // frame 1
    w->startRoutine(w->waits());
    EXPECT_EQ(w->log, std::vector<std::string>{"begin"}) << "runs at once up to its first wait";
    for (int i = 0; i < 200; ++i) e.frame(0.1);
    // next frame = 2; 0.5 s of game time at 0.1 s a frame = frame 7; end of that frame; real time
    // (1/60 for frame 1, then 0.1 a frame) passes 2.0 at frame 21.
    EXPECT_EQ(w->log, (std::vector<std::string>{"begin", "next@2", "seconds@7", "end@7", "until@21"}));
    // A routine that has run to its end is dropped from the scheduler, not kept as a finished
    // entry.
    EXPECT_EQ(e.world().routines().count(), 0u);
}

TEST(Routines, SecondsNeverEndWhileStoppedButRealTimePollsDo) {
    Engine e;
    auto* w = e.world().createObject("w")->addComponent<RoutineWaiter>();
    bool gameDone = false, realDone = false;
    // The captures live in the lambda object, not in the coroutine's frame, so the lambda must
    // outlive each resumption. Naming it keeps it alive through the frames below; a temporary
    // would leave the routine with dangling references.
    auto game = [&]() -> Routine {
        co_await engine::seconds(0.1f);
        gameDone = true;
    };
    const double start = 0;
    auto real = [&]() -> Routine {
        co_await engine::until([&] { return engine::time().realtimeSinceStartup >= start + 1.0; });
        realDone = true;
    };
    w->startRoutine(game());
    w->startRoutine(real());
    e.clock().timeScale = 0.f;
    // 120 default frames of 1/60 s are about 2 s of real time, well past the 1.0 s the polling
    // routine waits for, while game time gains nothing towards the other's 0.1 s.
    for (int i = 0; i < 120; ++i) e.frame();
    EXPECT_FALSE(gameDone);
    EXPECT_TRUE(realDone);
}

TEST(Routines, StopWithTheirOwner) {
    enum class Stop { Deactivate, Destroy, StopAll };
    struct Case {
        Stop how;
        int ticks;  // after two ticks, then two more frames
    };
    // A destroy is carried out at the end of the frame, so the routine still resumes in that frame.
    for (auto [how, want] : {Case{Stop::Deactivate, 2}, Case{Stop::Destroy, 3}, Case{Stop::StopAll, 2}}) {
        Engine e;
        auto* o = e.world().createObject("w");
        auto* w = o->addComponent<RoutineWaiter>();
        int ticks = 0;
        // Never returns by itself, so an empty scheduler at the end of the case can only come from
        // the stop being tested. Starting it runs to the first wait without a tick; each frame
        // after that adds one.
        auto loop = [&]() -> Routine {
            for (;;) {
                co_await engine::nextFrame();
                ++ticks;
            }
        };
        w->startRoutine(loop());
        e.frame();
        e.frame();
        EXPECT_EQ(ticks, 2);
        if (how == Stop::Deactivate) o->setActive(false);
        // The third frame still resumes the routine, which makes the third tick, and the object
        // goes at its end. Neither o nor w may be used after that frame, and the checks below read
        // only ticks and the scheduler.
        if (how == Stop::Destroy) e.world().destroy(o);
        if (how == Stop::StopAll) w->stopAllRoutines();
        e.frame();
        e.frame();
        EXPECT_EQ(ticks, want) << static_cast<int>(how);
        EXPECT_EQ(e.world().routines().count(), 0u);
    }
}

TEST(Routines, RoutineMayStopItself) {
    Engine e;
    auto* o = e.world().createObject("w");
    auto* w = o->addComponent<RoutineWaiter>();
    int after = 0;
    auto self = [&]() -> Routine {
        co_await engine::nextFrame();
        // The call is made from inside the running body, and destroying a coroutine that is not
        // suspended is undefined behaviour. The body therefore has to get as far as its next wait
        // before its frame can be released.
        o->setActive(false);  // stops this very routine; it must not run on
        co_await engine::nextFrame();
        ++after;
    };
    w->startRoutine(self());
    for (int i = 0; i < 4; ++i) e.frame();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(e.world().routines().count(), 0u);
}

TEST(RandomGenerator, RangesAndQueue) {
    // The int range leaves out its upper end, so range(0, 3) gives 0, 1 or 2, while the float
    // range may return either end. An int range with equal ends answers that value.
    engine::Random r(42);
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        const float f = r.range(1.f, 2.f);
        ASSERT_GE(f, 1.f);
        ASSERT_LE(f, 2.f);
    }
    EXPECT_EQ(r.range(5, 5), 5);
    // Queued values are handed out first in, first out, and int and float draws share the one
    // queue: the int draw takes 7 and the float draw then takes 0.25.
    r.queue(7);
    r.queue(0.25);
    EXPECT_EQ(r.range(0, 100), 7);
    EXPECT_FLOAT_EQ(r.range(0.f, 1.f), 0.25f);
    // Equal seeds must give equal sequences, which the next test also relies on when it compares
    // against a second generator.
    engine::Random a(9), b(9);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000000), b.range(0, 1000000));
}

TEST(RandomGenerator, AQueuedValueOutsideTheRangeAskedForIsRefusedAndTheDrawIsMade) {
    struct Case {
        double queued;
        bool isInt;
        float min, max;
        bool used;
    };
    for (const Case& c : std::vector<Case>{
             {3e9, true, 0, 100, false},      // past the int range: no undefined cast
             {-1e300, true, 0, 100, false},
             {100, true, 0, 100, false},      // the end is exclusive
             {99.9, true, 0, 100, true},      // truncates to 99
             {-0.5, true, 0, 100, true},      // truncates to 0
             {6, true, 5, 5, false},          // an empty range answers its min only
             {5, true, 5, 5, true},
             {1.5, false, 0, 1, false},
             {1e300, false, 0, 1, false},     // past the float range
             {1, false, 0, 1, true},          // both ends are inside
         }) {
        SCOPED_TRACE(c.queued);
        engine::Engine e;  // its log hears the refusal
        // Both start from the same seed, so fresh shows what r would have drawn with an empty
        // queue. Equal results after a refusal prove that the refused value did not advance or
        // disturb the generator.
        engine::Random r(3), fresh(3);
        r.queue(c.queued);
        if (c.isInt) {
            const int v = r.range(static_cast<int>(c.min), static_cast<int>(c.max));
            // The cast is evaluated only for a value that is expected to be used, so the test
            // itself never converts 3e9 or -1e300 to int, which would be undefined.
            EXPECT_EQ(v, c.used ? static_cast<int>(c.queued) : fresh.range(static_cast<int>(c.min), static_cast<int>(c.max)));
        } else {
            const float v = r.range(c.min, c.max);
            EXPECT_EQ(v, c.used ? static_cast<float>(c.queued) : fresh.range(c.min, c.max));
        }
        // A refused value is used up as well; otherwise it would be offered again to the next
        // draw. Each refusal logs exactly one line and an accepted value logs none.
        EXPECT_EQ(r.queued(), 0u);
        const auto lines = e.log().take();
        ASSERT_EQ(lines.size(), c.used ? 0u : 1u);
        if (!c.used) {
            EXPECT_NE(lines[0].text.find("outside the range asked for"), std::string::npos) << lines[0].text;
        }
    }
}

TEST(EventRecord, ALongRunKeepsTheLatestEventsAndCountsThemAll) {
    engine::Events events;
    // Enough events to pass the limit several times over, with 7 more so that the run does not end
    // on a multiple of it.
    const std::size_t total = engine::Events::kKept * 5 + 7;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < total; ++i) {
        events.emit(i % 2 ? "odd" : "even", {{"n", static_cast<std::int64_t>(i)}});
        // The record may grow past kKept between trims but must stay below twice that, so memory
        // is bounded however long the run.
        ASSERT_LT(events.all().size(), 2 * engine::Events::kKept);
        // Events 0 to 10 have been emitted by now, hence the 11 expected below. The later take
        // returns only what came after this one.
        if (i == 10) taken = events.take().size();
    }
    EXPECT_EQ(taken, 11u);
    EXPECT_GE(events.all().size(), engine::Events::kKept);
    EXPECT_EQ(events.all().back().text("n"), std::to_string(total - 1));
    // The counts cover events that have been trimmed or taken too, so they add up to the full
    // total although the record holds fewer.
    EXPECT_EQ(events.count("odd") + events.count("even"), total);
    const auto rest = events.take();
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back().text("n"), std::to_string(total - 1)) << "the latest are kept, in order";
    EXPECT_TRUE(events.take().empty());
    events.clear();
    EXPECT_EQ(events.count("odd"), 0u);
}

TEST(EventRecord, SubscribersHearWhatIsEmittedUntilTheirSubscriptionGoes) {
    std::vector<std::string> heard;
    auto events = std::make_unique<engine::Events>();
    engine::Events::Subscription kept;
    {
        // This subscription ends with the inner block, so a hears "first" and "echo" but not
        // "second"; the one moved into kept lives on.
        auto a = events->subscribe([&](const engine::Event& e) { heard.push_back("a:" + e.kind + e.text("n")); });
        kept = events->subscribe([&](const engine::Event& e) {
            heard.push_back("b:" + e.kind);
            // Only "first" triggers the echo, so the nested emit does not recurse without end. The
            // echo carries no "n", which is why a logs it as "a:echo" with nothing after the kind.
            if (e.kind == "first") events->emit("echo");  // a listener may emit
        });
        events->emit("first", {{"n", std::int64_t{1}}});
    }
    events->emit("second");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:first1", "b:first", "a:echo", "b:echo", "b:second"}));
    EXPECT_EQ(events->count("echo"), 1u);
    events.reset();
    kept.reset();  // outliving the record is harmless
}

TEST(TransformMath, WorldPoseThroughParentsAndLookAt) {
    Engine e;
    auto* parent = e.world().createObject("p");
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalRotation(engine::eulerDegrees({0, 90, 0}));
    auto* child = e.world().createObject("c", parent);
    // The parent's quarter turn takes the child's local +Z to world +X, so one unit ahead of a
    // parent at x = 10 lands at x = 11.
    child->transform().setLocalPosition({0, 0, 1});
    const glm::vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    const glm::vec3 f = parent->transform().forward();  // +Z turned 90 degrees about up is +X
    EXPECT_NEAR(f.x, 1, 1e-5);
    // Sets the world position, so the parent's pose has to be undone: the local position becomes
    // (0, 0, -10), which the parent turns into (-10, 0, 0) and moves to the origin.
    child->transform().setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(child->transform().position()), 0, 1e-5);
    child->transform().lookAt({0, 0, 5});
    const glm::vec3 cf = child->transform().forward();
    EXPECT_NEAR(cf.z, 1, 1e-5);
    // With no parent left, local and world pose are the same, so the local values must be
    // rewritten for the child to stay at the origin.
    child->setParent(nullptr);
    EXPECT_NEAR(glm::length(child->transform().position()), 0, 1e-5) << "reparenting keeps the world pose";
}

}  // namespace
