// Engine state has an owner: modules leave an engine by themselves, and engines made one after
// another in one process start alike, with nothing reset by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"

using engine::Engine;

namespace {

struct CountingModule : engine::Module {
    CountingModule() : engine::Module(engine::ModulePhase::Render) {}
    int drawn = 0;
    void draw() override { ++drawn; }
};

TEST(Modules, AModuleDestroyedFirstLeavesTheEngine) {
    Engine e;
    auto m = std::make_unique<CountingModule>();
    e.addModule(m.get());
    e.frame();
    EXPECT_EQ(m->drawn, 1);
    m.reset();
    e.frame();  // would call the destroyed module
    EXPECT_EQ(e.module<CountingModule>(), nullptr);
}

TEST(Modules, AModuleOutlivingItsEngineJoinsTheNextOne) {
    CountingModule m;
    {
        Engine first;
        first.addModule(&m);
        first.frame();
    }
    Engine second;
    second.addModule(&m);
    second.frame();
    EXPECT_EQ(m.drawn, 2);
    EXPECT_EQ(second.module<CountingModule>(), &m);
}

/// Notes its name at the two points of the frame it takes part in.
struct NamedModule : engine::Module {
    NamedModule(engine::ModulePhase phase, std::string called, std::vector<std::string>& into)
        : engine::Module(phase), name(std::move(called)), log(into) {}
    void platformMessages() override { log.push_back("messages " + name); }
    void draw() override { log.push_back("draw " + name); }
    std::string name;
    std::vector<std::string>& log;
};

// The frame order comes from each module's phase: a renderer added before the UI still draws after
// its GUI pass, and an input tap added first still sees the platform messages last.
TEST(Modules, RunByTheirPhaseWhateverTheOrderTheyWereAddedIn) {
    using engine::ModulePhase;
    Engine e;
    std::vector<std::string> log;
    NamedModule tap(ModulePhase::InputTap, "tap", log), render(ModulePhase::Render, "render", log),
        ui(ModulePhase::Ui, "ui", log), sdk(ModulePhase::Sdk, "sdk", log), secondUi(ModulePhase::Ui, "ui2", log);
    for (engine::Module* m : {static_cast<engine::Module*>(&tap), static_cast<engine::Module*>(&render),
                              static_cast<engine::Module*>(&ui), static_cast<engine::Module*>(&sdk),
                              static_cast<engine::Module*>(&secondUi)})
        e.addModule(m);
    e.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"messages sdk", "messages ui", "messages ui2", "messages render",
                                             "messages tap", "draw sdk", "draw ui", "draw ui2", "draw render",
                                             "draw tap"}));
    // Taken out and added again (as a renderer that draws only some frames is), it keeps its place.
    e.removeModule(&render);
    e.removeModule(&ui);
    e.addModule(&render);
    e.addModule(&ui);
    log.clear();
    e.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"messages sdk", "messages ui2", "messages ui", "messages render",
                                             "messages tap", "draw sdk", "draw ui2", "draw ui", "draw render",
                                             "draw tap"}));
}

struct Waiter : engine::Component {
    int woke = 0;
    void onStart() override { startRoutine(wait()); }
    engine::Routine wait() {
        co_await engine::seconds(0.5f);
        ++woke;
        co_await engine::endOfFrame();
        ++woke;
    }
};

struct Remembered {
    int value = 0;
};

TEST(Engines, OneAfterAnotherStartAlike) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Engine e;
        EXPECT_EQ(e.state<Remembered>().value, 0) << "state of the engine before is gone";
        e.state<Remembered>().value = 7;
        EXPECT_EQ(e.world().state<Remembered>().value, 0) << "the world's state is its own";
        auto* w = e.world().createObject("w")->addComponent<Waiter>();
        int frames = 0;
        while (w->woke == 0 && frames < 100) {
            e.frame();
            ++frames;
        }
        // Started on frame 1 at 1/60 s: half a second of game time later is frame 31.
        EXPECT_EQ(frames, 31) << "routines wait on this engine's clock";
        e.frame();
        EXPECT_EQ(w->woke, 2);
    }
}

// Each engine keeps the lines said while it runs; with no engine, a line goes to stderr alone.
TEST(Engines, ASecondEngineLogHoldsNoneOfTheFirstsLines) {
    {
        Engine first;
        first.log().setEcho(false);
        engine::logInfo("said to the first");
        engine::logError("the first's error");
        EXPECT_EQ(first.log().lines().size(), 2u);
    }
    testing::internal::CaptureStderr();
    engine::logError("said with no engine");
    engine::logInfo("start-up note");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: said with no engine\nstart-up note\n");

    Engine second;
    EXPECT_TRUE(second.log().lines().empty()) << "nothing of the first engine's, nor of the time between";
    EXPECT_TRUE(second.log().take().empty());
    testing::internal::CaptureStderr();
    engine::logError("said to the second");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: said to the second\n") << "a new engine echoes again";
    ASSERT_EQ(second.log().lines().size(), 1u);
    EXPECT_EQ(second.log().lines()[0].text, "said to the second");
    EXPECT_EQ(&engine::log(), &second.log());
}

// Making a second engine while one runs is a programming error: it stops the program and says so
// on stderr, even when the running engine's log is kept quiet.
TEST(EnginesDeathTest, ASecondEngineWhileOneRunsStopsWithALine) {
    EXPECT_DEATH(
        {
            Engine first;
            first.log().setEcho(false);
            Engine second;
        },
        "error: engine: a second engine was created while one is running");
}

}  // namespace
