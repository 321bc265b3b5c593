// Template instances: placed at the pose asked for, creation hooks run before instantiate returns,
// references inside resolve per instance, the file is read once, and a bad template places nothing.
#include <filesystem>
#include <fstream>

#include <glm/gtc/epsilon.hpp>

#include "tests/engine/content/fixture.h"
#include "tests/support/temp_dir.h"

namespace contenttest {
namespace {

// Allows 1e-4 of difference on each of the three components, because a rotation built from degrees
// leaves small rounding errors that an exact compare would trip over.
bool nearlyEqual(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

TEST_F(ContentTest, InstantiatePlacesTheInstanceAndCreatesItBeforeReturning) {
    load("Empty");
    // A quarter turn about Y carries the forward axis from +Z, where an unrotated object looks, to
    // +X, so forward is expected at {1, 0, 0} below.
    const glm::quat yaw = engine::eulerDegrees({0, 90, 0});
    engine::SceneObject* a = engine::content::instantiate("props/crate", {1, 2, 3}, yaw);
    ASSERT_NE(a, nullptr);
    // No frame has run since the call, so these entries can only come from hooks run inside
    // instantiate, the crate's before its lid's.
    EXPECT_EQ(journal(), (std::vector<std::string>{"crate.create", "lid.create"}));
    EXPECT_EQ(a->world(), &engine.world());
    EXPECT_TRUE(nearlyEqual(a->transform().position(), {1, 2, 3}));
    EXPECT_TRUE(nearlyEqual(a->transform().forward(), {1, 0, 0}));
    EXPECT_EQ(a->transform().localScale(), glm::vec3(2)) << "the template's own scale stays";

    engine::SceneObject* b = engine::content::instantiate("props/crate", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getComponent<Fields>()->target.get(), a->findChild("Lid"));
    EXPECT_EQ(b->getComponent<Fields>()->target.get(), b->findChild("Lid")) << "each instance points into itself";
    EXPECT_EQ(b->getComponent<Fields>()->marker.get(), b->findChild("Lid")->getComponent<Marker>());
    // The index counts roots of the same name from zero, so [1] is the second crate placed.
    EXPECT_EQ(engine.world().findPath("/Crate[1]"), b);
}

TEST_F(ContentTest, InstantiateUnderAParentKeepsTheWorldPoseAskedFor) {
    load("Empty");
    engine::SceneObject* parent = engine.world().createObject("Parent");
    // The parent is both moved and turned so that a pose taken as local would show. Read as local,
    // {0, 0, 5} would end up at {15, 0, 0} in the world and the object would look along +X instead
    // of +Z.
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalRotation(engine::eulerDegrees({0, 90, 0}));
    engine::SceneObject* o = engine::content::instantiate("props/crate", {0, 0, 5}, glm::quat(1, 0, 0, 0), parent);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->parent(), parent);
    EXPECT_TRUE(nearlyEqual(o->transform().position(), {0, 0, 5}));
    EXPECT_TRUE(nearlyEqual(o->transform().forward(), {0, 0, 1}));
}

TEST_F(ContentTest, ATemplateReferenceFromASceneInstantiates) {
    load("Good");
    const engine::TemplateRef prefab = componentAt<Fields>("/Root")->prefab;
    // Drops what loading the scene logged, so that front() below is the first hook of this
    // instance.
    journal().clear();
    engine::SceneObject* o = engine::content::instantiate(prefab, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), "Crate");
    EXPECT_EQ(journal().front(), "crate.create");

    // A template naming itself in a field is fine (a spawner of its own kind); placing itself is not.
    engine::TemplateRef spawner;
    std::string error;
    ASSERT_TRUE(engine::content::loadTemplate("props/spawner", spawner, &error)) << error;
    engine::SceneObject* s = engine::content::instantiate(spawner, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(s, nullptr);
    // The field holds the same asset that was loaded, so a template that names itself resolves to
    // itself and loading it comes to an end.
    EXPECT_EQ(s->getComponent<Fields>()->prefab.asset, spawner.asset);
}

TEST_F(ContentTest, BadTemplatesPlaceNothingAndSayWhy) {
    load("Good");
    const std::size_t objects = engine.world().objectCount();
    journal().clear();
    // take() hands over the lines and empties the log, so each take() in the loop sees just the
    // lines of its own case.
    engine::log().take();
    struct Case {
        const char* name;
        // Pieces that must all appear in the one error line; the rest of the wording is free to
        // change.
        std::vector<std::string> says;
    };
    for (const Case& c : std::vector<Case>{
             {"props/nope", {"unknown template 'props/nope'", "templates/props/nope.json"}},
             {"props/broken",
              {"templates/props/broken.json", "/Broken/Part component Fields field 'f'", "expected a number"}},
             {"loop/a", {"places itself"}},
             {"../scenes/Good", {"is not a template name"}},
         }) {
        EXPECT_EQ(engine::content::instantiate(c.name, {0, 0, 0}, glm::quat(1, 0, 0, 0)), nullptr) << c.name;
        const auto lines = engine::log().take();
        // Has to be an ASSERT, since the lines below index lines[0].
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
        for (const auto& s : c.says) EXPECT_NE(lines[0].text.find(s), std::string::npos) << lines[0].text;
    }
    EXPECT_EQ(engine.world().objectCount(), objects);
    // The object count alone would miss objects that were created and removed again; an empty
    // journal shows that no logging hook ran either.
    EXPECT_TRUE(journal().empty());
}

TEST_F(ContentTest, ACreationHookThatPlacesItsOwnTemplateIsRefusedWithTheChain) {
    load("Good");
    engine::log().take();
    struct Case {
        const char* name;
        std::size_t placed;  // objects the outer instance adds before the loop is refused
        const char* chain;
    };
    // In the second case spawn_a's hook places spawn_b, whose own hook asks for spawn_a while that
    // is still being created. The chain lists the templates from the outermost to the refused one.
    for (const Case& c : std::vector<Case>{
             {"props/self_spawner", 2, "(props/self_spawner -> props/self_spawner)"},
             {"loop/spawn_a", 2, "(loop/spawn_a -> loop/spawn_b -> loop/spawn_a)"},
         }) {
        SCOPED_TRACE(c.name);
        const std::size_t objects = engine.world().objectCount();
        // The refusal is for the innermost call alone: the outer instance is still returned and
        // its objects stay in the world.
        EXPECT_NE(engine::content::instantiate(c.name, {0, 0, 0}, glm::quat(1, 0, 0, 0)), nullptr);
        EXPECT_EQ(engine.world().objectCount(), objects + c.placed);
        const auto lines = engine::log().take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find(c.chain), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find("created again while it is being created"), std::string::npos) << lines[0].text;
    }
    // From a scene file: the scene's own truck spawns one more, whose spawner is refused.
    load("Spawning");
    // An absolute count works here because the load has cleared away what the cases above placed.
    EXPECT_EQ(engine.world().objectCount(), 4u);
    EXPECT_EQ(engine::log().take().size(), 1u);
}

// A plain TEST with its own engine instead of the fixture's, as two engines may not run at once
// and this one needs a folder whose files it can delete.
TEST(TemplateCache, TheFileIsReadOncePerInstall) {
    testsupport::TempDir dir;
    writeEmptyContent(dir.path());
    const auto file = dir.path() / "templates" / "box.json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it. The folder must exist by then, as a stream does not create
    // one.
    std::ofstream(file) << R"({"object": {"name": "Box", "components": [{"type": "Marker", "id": 5}]}})";

    engine::Engine e;
    registerTypes();
    ASSERT_TRUE(engine::content::install(e, dir.path()));
    ASSERT_TRUE(e.scenes().loadNow("Menu"));
    engine::TemplateRef first, second;
    ASSERT_TRUE(engine::content::loadTemplate("box", first));
    ASSERT_NE(engine::content::instantiate("box", {0, 0, 0}, glm::quat(1, 0, 0, 0)), nullptr);

    // With the file gone, a second load can succeed only from memory.
    std::filesystem::remove(file);
    ASSERT_TRUE(engine::content::loadTemplate("box", second)) << "served from the cache";
    EXPECT_EQ(first.asset, second.asset);
    engine::SceneObject* again = engine::content::instantiate(first, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getComponent<Marker>()->id, 5);

    // Installing again on the same engine drops the cached template, and as the file is no longer
    // there the load has to fail.
    ASSERT_TRUE(engine::content::install(e, dir.path()));
    EXPECT_FALSE(engine::content::loadTemplate("box", second)) << "a new install reads the folder afresh";
}

}  // namespace
}  // namespace contenttest
