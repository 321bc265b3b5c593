// Object lifecycle: creation, activation, start, frame order, deferred destroy and weak references.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "tests/engine/core/recorder.h"

using engine::Engine;
using engine::Hook;
using engine::Ref;
using engine::SceneObject;
using testsupport::addRecorder;
using testsupport::journal;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with a fresh engine and an empty
// world. Only one engine may run at a time, so a test using this fixture must not make a second
// one.
class LifecycleTest : public ::testing::Test {
protected:
    // The journal outlives the engine, so without this the entries of an earlier test would end up
    // in the exact comparisons below.
    void SetUp() override { journal().clear(); }
    Engine engine;
};

// The body is empty on purpose: overriding the hook is what counts, not what the override does.
struct FrameOnly : engine::Component {
    void onFrame() override {}
};
struct NoHooks : engine::Component {};

TEST(HookMask, OnlyOverriddenHooksAreRegistered) {
    EXPECT_EQ(engine::hookMaskOf<NoHooks>(), 0u);
    EXPECT_EQ(engine::hookMaskOf<FrameOnly>(), static_cast<std::uint32_t>(Hook::Frame));
    const auto m = engine::hookMaskOf<testsupport::Recorder>();
    // Single bits are checked instead of the whole mask, so the recorder may gain other hooks
    // without breaking this test.
    EXPECT_TRUE(m & static_cast<std::uint32_t>(Hook::Create));
    EXPECT_FALSE(m & static_cast<std::uint32_t>(Hook::PhysicsStep));
}

TEST_F(LifecycleTest, FrameListHoldsOnlyComponentsWithTheHook) {
    auto* o = engine.world().createObject("a");
    o->addComponent<NoHooks>();
    o->addComponent<FrameOnly>();
    // The object is live, so its components are listed as they are added and no frame has to run
    // first. Two were added, but NoHooks is left out.
    EXPECT_EQ(engine.world().frameListSize(), 1u);
}

TEST_F(LifecycleTest, CreateThenStartBeforeFirstFrameInOrder) {
    auto* a = engine.world().createObject("a");
    addRecorder(a, "a");
    auto* b = engine.world().createObject("b");
    addRecorder(b, "b");
    engine.frame();
    engine.frame();
    // Create and enable run inside addComponent, because the objects are already live. Start waits
    // for the first frame, where both starts come before any frame hook and both frame hooks
    // before any late one. The second frame has no start.
    const std::vector<std::string> want = {"a.create", "a.enable", "b.create", "b.enable", "a.start", "b.start",
                                           "a.frame",  "b.frame",  "a.late",   "b.late",   "a.frame", "b.frame",
                                           "a.late",   "b.late"};
    EXPECT_EQ(journal(), want);
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationUntilActivated) {
    auto tree = std::make_unique<SceneObject>("parent");
    auto* child = tree->adoptChild(std::make_unique<SceneObject>("child"));
    addRecorder(child, "c");
    // Must come before place(), or the child would be created as soon as the tree enters the
    // world.
    tree->setActive(false);
    auto* parent = engine.world().place(std::move(tree));
    engine.frame();
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    // Switching the parent on creates and enables the child within the call, with no frame in
    // between; the switch to off below disables it just as directly.
    EXPECT_EQ(journal(), (std::vector<std::string>{"c.create", "c.enable"}));
    engine.frame();
    EXPECT_EQ(journal().back(), "c.late");
    parent->setActive(false);
    EXPECT_EQ(journal().back(), "c.disable");
    journal().clear();
    engine.frame();
    EXPECT_TRUE(journal().empty()) << "inactive objects get no hooks";
}

struct Spawner : engine::Component {
    bool spawned = false;
    void onFrame() override {
        // onFrame runs again on the second frame, and without this flag it would create another
        // object and add entries the test does not expect.
        if (spawned) return;
        spawned = true;
        testsupport::addRecorder(engine::world().createObject("late"), "late");
    }
};

TEST_F(LifecycleTest, ObjectCreatedDuringAPassJoinsNextFrame) {
    engine.world().createObject("s")->addComponent<Spawner>();
    engine.frame();
    // Creation is immediate, but the new object takes no part in the rest of the running frame:
    // even the late pass, which follows the frame pass, leaves it out. Its start comes with the
    // next frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"late.create", "late.enable"}));
    engine.frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"late.create", "late.enable", "late.start", "late.frame", "late.late"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndRefsReadNullAfter) {
    auto* o = engine.world().createObject("doomed");
    auto* r = addRecorder(o, "d");
    auto* kid = engine.world().createObject("kid", o);
    // Three kinds of reference are watched: to the object itself, to a component on it and to its
    // child. Destroying the parent has to clear them all.
    Ref<SceneObject> ref(o);
    Ref<testsupport::Recorder> cref(r);
    Ref<SceneObject> kidRef(kid);
    engine.frame();
    engine.world().destroy(o);
    engine.world().destroy(o);  // twice is harmless
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    // The flush at the end of this frame carries out the destroy, and the two requests lead to a
    // single teardown.
    engine.frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_FALSE(kidRef);
    EXPECT_EQ(journal().back(), "d.destroy");
    EXPECT_EQ(engine.world().find("doomed"), nullptr);
}

TEST_F(LifecycleTest, RefToRecycledSlotStaysNull) {
    auto* o = engine.world().createObject("first");
    Ref<SceneObject> ref(o);
    engine.world().destroy(o);
    engine.frame();
    // Gives the freed slot a chance to be used again. A reference that knew nothing but its slot
    // would now read as one of these objects.
    for (int i = 0; i < 10; ++i) engine.world().createObject("other");
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, FindingRules) {
    auto& w = engine.world();
    auto* canvas = w.createObject("Canvas");
    auto* panel = w.createObject("Panel", canvas);
    auto* panel2 = w.createObject("Panel", canvas);
    panel2->setTag("menu");
    auto* hidden = w.createObject("Hidden", canvas);
    hidden->setActive(false);
    panel->setTag("menu");
    EXPECT_EQ(w.findPath("/Canvas/Panel"), panel);
    // The index counts siblings of the same name from zero, and a path without one means the
    // first. An index past the last gives null, not the nearest match.
    EXPECT_EQ(w.findPath("/Canvas/Panel[1]"), panel2);
    EXPECT_EQ(w.findPath("/Canvas/Panel[2]"), nullptr);
    EXPECT_EQ(w.findPath("/Canvas/Hidden"), hidden) << "paths see inactive objects";
    EXPECT_EQ(w.find("Hidden"), nullptr) << "names see active objects only";
    EXPECT_EQ(canvas->findChild("Hidden"), hidden);
    EXPECT_EQ(w.findAllWithTag("menu").size(), 2u);
    // path() writes the index that findPath reads, so the result leads back to the second panel
    // and not to the first.
    EXPECT_EQ(panel2->path(), "/Canvas/Panel[1]");
    // 2^64 would wrap around to the first panel if read unchecked.
    for (const char* bad :
         {"", "Canvas", "/Canvas/", "/Canvas/Panel[x]", "/Canvas/Panel[]", "/Canvas/Panel[18446744073709551616]"})
        EXPECT_EQ(w.findPath(bad), nullptr) << bad;
}

TEST_F(LifecycleTest, KeepAcrossLoadsSurvivesSceneObjectTeardown) {
    auto* kept = engine.world().createObject("kept");
    auto* child = engine.world().createObject("child", kept);
    // Marking a child is enough to keep its root: the parent was not marked itself, yet it has to
    // survive.
    engine.world().keepAcrossLoads(child);
    Ref<SceneObject> gone(engine.world().createObject("gone"));
    engine.world().destroySceneObjects();
    // No frame has run, so destroySceneObjects takes effect at once, unlike destroy().
    EXPECT_FALSE(gone);
    EXPECT_EQ(engine.world().find("kept"), kept);
}

TEST_F(LifecycleTest, DestroyHookMayDestroyOthersInTheSameFlush) {
    struct Chain : engine::Component {
        Ref<SceneObject> other;
        // Runs during the flush, so the request for the other object arrives while the queue is
        // being worked through. It has to be handled in the same flush, since the test allows a
        // single frame.
        void onDestroy() override {
            if (other) engine::world().destroy(other.get());
        }
    };
    auto* a = engine.world().createObject("a");
    auto* b = engine.world().createObject("b");
    a->addComponent<Chain>()->other = b;
    Ref<SceneObject> rb(b);
    engine.world().destroy(a);
    engine.frame();
    EXPECT_FALSE(rb);
}

}  // namespace

// The two lifecycle faults: a sibling skipped when an earlier one moves itself in its creation hook,
// and a component added without makeComponent getting no hooks at all.
struct MoveToRootOnCreate : engine::Component {
    // Leaving the parent changes the child list while the world is walking it. With children
    // [mover, next], taking out mover shifts next to index 0, and a walk going on to index 1 would
    // miss it.
    void onCreate() override {
        journal().push_back(object().name() + ".moved");
        object().setParent(nullptr);
    }
};

// The two ways a tree comes to life: while it is being placed, or placed switched off and
// activated later. Both walk the children, so both are tested.
enum class Activation { Place, Activate };

class SiblingMovesItselfTest : public LifecycleTest, public ::testing::WithParamInterface<Activation> {};

TEST_P(SiblingMovesItselfTest, NextSiblingIsStillCreatedAndStarted) {
    auto tree = std::make_unique<SceneObject>("parent");
    // The mover has to be adopted before "next", as the case depends on an earlier sibling
    // leaving. Nothing is created yet, since the tree is not in a world.
    tree->adoptChild(std::make_unique<SceneObject>("mover"))->addComponent<MoveToRootOnCreate>();
    addRecorder(tree->adoptChild(std::make_unique<SceneObject>("next")), "next");
    const bool activateLater = GetParam() == Activation::Activate;
    if (activateLater) tree->setActive(false);
    SceneObject* parent = engine.world().place(std::move(tree));
    if (activateLater) parent->setActive(true);
    engine.frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"mover.moved", "next.create", "next.enable", "next.start",
                                                   "next.frame", "next.late"}));
    EXPECT_EQ(engine.world().findPath("/mover")->parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, SiblingMovesItselfTest, ::testing::Values(Activation::Place, Activation::Activate));

TEST_F(LifecycleTest, ComponentMadeWithMakeUniqueGetsItsHooks) {
    auto* o = engine.world().createObject("o");
    auto c = std::make_unique<testsupport::Recorder>();
    // Set before handing the component over: the object is live, so the creation hook runs inside
    // addComponent and already uses the label.
    c->label = "u";
    o->addComponent(std::move(c));
    engine.frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"u.create", "u.enable", "u.start", "u.frame", "u.late"}));
}

TEST_F(LifecycleTest, ComponentHandedOverAsABasePointerIsRefusedWithWhatToDo) {
    auto* o = engine.world().createObject("o");
    // Held as a base pointer, the component no longer shows by its type which hooks it overrides,
    // and the hook mask is worked out from the type. It is refused with a message instead of being
    // attached without hooks.
    std::unique_ptr<engine::Component> c = std::make_unique<testsupport::Recorder>();
    EXPECT_EQ(o->addComponent(std::move(c)), nullptr);
    EXPECT_TRUE(o->components().empty());
    EXPECT_TRUE(engine::log().contains("make it with makeComponent<"));
    engine.frame();
    EXPECT_TRUE(journal().empty());
}

TEST_F(LifecycleTest, ObjectMovedUnderAnInactiveParentDuringCreationIsDisabledAndDoesNotStart) {
    struct MoveUnder : engine::Component {
        Ref<SceneObject> target;
        void onCreate() override { object().setParent(target.get()); }
    };
    auto* shelf = engine.world().createObject("shelf");
    shelf->setActive(false);
    auto tree = std::make_unique<SceneObject>("parent");
    SceneObject* mover = tree->adoptChild(std::make_unique<SceneObject>("mover"));
    // The target can be set after addComponent here because the tree is not placed yet, so the
    // hook has not run.
    mover->addComponent<MoveUnder>()->target = shelf;
    // Added second on purpose: by the time its turn comes, the first component's hook has already
    // moved the object under the inactive shelf.
    addRecorder(mover, "m");
    engine.world().place(std::move(tree));
    engine.frame();
    EXPECT_EQ(mover->parent(), shelf);
    EXPECT_TRUE(journal().empty()) << "the recorder after the mover never became live";
    shelf->setActive(true);
    engine.frame();
    // The recorder's creation was put off, not lost: switching the shelf on runs the whole
    // sequence from the start.
    EXPECT_EQ(journal(), (std::vector<std::string>{"m.create", "m.enable", "m.start", "m.frame", "m.late"}));
}

// A creation hook that switches its own object (or the object's parent) off: the component was
// created, but it is not live, so it gets no enable and no start, and neither does the component
// after it, until the object is switched on again. (Which object the hook switches off is part of
// the type: a field set after addComponent would come too late for a component added to a live
// object, whose creation hook runs inside the call.)
template <bool Parent>
struct SwitchOffOnCreate : engine::Component {
    // Logs before switching off, so a second creation would show up as a second "off.create".
    void onCreate() override {
        journal().push_back("off.create");
        (Parent ? *object().parent() : object()).setActive(false);
    }
    void onEnable() override { journal().push_back("off.enable"); }
    void onStart() override { journal().push_back("off.start"); }
};

struct SwitchOffCase {
    const char* what;
    bool parent;      // the hook switches the parent off, not its own object
    bool addedLive;   // added to a live object (addComponent) rather than placed with its tree
};

class SwitchedOffInCreate : public LifecycleTest, public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(SwitchedOffInCreate, GetsNoEnableOrStartUntilSwitchedOnAgain) {
    const SwitchOffCase& c = GetParam();
    SceneObject* holder = nullptr;
    SceneObject* switched = nullptr;
    // The switching component goes first and the recorder second. On a live object the first call
    // has already switched things off when it returns, so the recorder is added to an inactive
    // object.
    auto build = [&](SceneObject& target) {
        if (c.parent) target.addComponent<SwitchOffOnCreate<true>>();
        else target.addComponent<SwitchOffOnCreate<false>>();
        addRecorder(&target, "after");
    };
    if (c.addedLive) {
        SceneObject* parent = engine.world().createObject("parent");
        holder = engine.world().createObject("holder", parent);
        build(*holder);
        switched = c.parent ? parent : holder;
    } else {
        auto tree = std::make_unique<SceneObject>("parent");
        SceneObject* h = tree->adoptChild(std::make_unique<SceneObject>("holder"));
        build(*h);
        SceneObject* parent = engine.world().place(std::move(tree));
        // findChild also finds inactive objects, which is needed here, as the hook may have
        // switched the holder off during place().
        holder = parent->findChild("holder");
        // The object the hook switched off is the one to switch on again. In the parent cases the
        // holder's own flag was never cleared, so activating the holder would change nothing.
        switched = c.parent ? parent : holder;
    }
    engine.frame();
    EXPECT_FALSE(holder->activeInHierarchy());
    EXPECT_EQ(journal(), (std::vector<std::string>{"off.create"})) << "nothing of the object went live";

    journal().clear();
    switched->setActive(true);
    engine.frame();
    // The first component was already created, so it begins at enable, while the recorder still
    // needs its creation. Running "off.create" again would also switch the object straight back
    // off. It has no frame hook, so only the recorder logs one.
    EXPECT_EQ(journal(), (std::vector<std::string>{"off.enable", "after.create", "after.enable", "off.start",
                                                   "after.start", "after.frame", "after.late"}))
        << "switched on again it comes up once, without a second creation";
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, SwitchedOffInCreate,
                         ::testing::Values(SwitchOffCase{"own object, placed", false, false},
                                           SwitchOffCase{"own object, added live", false, true},
                                           SwitchOffCase{"parent, placed", true, false},
                                           SwitchOffCase{"parent, added live", true, true}),
                         [](const ::testing::TestParamInfo<SwitchOffCase>& i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and they must be unique, so they are built from the two
                             // flags, as in "ParentAddedLive", and not from the descriptions with
                             // their spaces and commas.
                             return std::string(i.param.parent ? "Parent" : "OwnObject") +
                                    (i.param.addedLive ? "AddedLive" : "Placed");
                         });

// The activation steps are the world's own: only objects and components reach them.
template <class W>
concept Syncs = requires(W& w, SceneObject& o) { w.syncActivation(o); };
// W has to be a template parameter: inside a template a call to a private member just makes the
// concept false, while naming engine::World here directly would be a compile error.
template <class W>
concept Attaches = requires(W& w, SceneObject& o) { w.attach(o); };
template <class W>
concept BringsUp = requires(W& w, engine::Component& c) { w.bringUp(c); };
template <class W>
concept BringsDown = requires(W& w, engine::Component& c) { w.bringDown(c); };
template <class W>
concept Registers = requires(W& w, engine::Component& c) { w.registerComponent(c); };
// Checked while compiling, so making one of these steps public breaks the build. A concept is also
// false when the name does not exist, so a step renamed in the world has to be renamed here for
// the check to keep its meaning.
static_assert(!Syncs<engine::World> && !Attaches<engine::World> && !BringsUp<engine::World> &&
                  !BringsDown<engine::World> && !Registers<engine::World>,
              "the world's activation steps are private");
