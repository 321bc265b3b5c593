// Loading good scene files: every codec kind lands in its field, hooks run in file order, templates
// placed in a scene are addressable by their placed paths, and kept objects survive a real load.
#include <algorithm>

#include <glm/gtc/epsilon.hpp>

#include "engine/content/registry.h"
#include "tests/engine/content/fixture.h"

namespace contenttest {
namespace {

// Compares component by component with a tolerance of 1e-4, for vectors that went through a
// rotation and carry float rounding.
bool near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

TEST_F(ContentTest, AListOfReferencesResolvesEachElementToItsOwnObject) {
    load("Targets");
    auto* f = componentAt<Fields>("/Root");
    ASSERT_NE(f, nullptr);
    // The null keeps its place in the list, so indexes in the field match those in the file.
    ASSERT_EQ(f->targets.size(), 3u);
    EXPECT_EQ(f->targets[0].get(), engine.world().findPath("/Root/B"));
    EXPECT_EQ(f->targets[1].get(), nullptr) << "null is no reference";
    EXPECT_EQ(f->targets[2].get(), engine.world().findPath("/Root/A"));
    // The check on element 0 would also pass if the reference and the path lookup were both null;
    // this rules that out.
    EXPECT_NE(f->targets[0].get(), nullptr);
}

TEST_F(ContentTest, FieldsOfEveryKindLand) {
    load("Good");
    auto* f = componentAt<Fields>("/Root");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->i, -42);
    // The top of the range is still accepted; 300 is refused by the bad_range scene.
    EXPECT_EQ(f->small, 255);
    EXPECT_FLOAT_EQ(f->f, 1.5f);
    EXPECT_DOUBLE_EQ(f->d, 2.0) << "an integer is a valid number";
    EXPECT_TRUE(f->b);
    EXPECT_EQ(f->s, "hello");
    EXPECT_EQ(f->v2, glm::vec2(1, 2));
    EXPECT_EQ(f->v3, glm::vec3(1.5f, -2, 3));
    // Compares what the rotation does to a vector, not its four numbers, since q and -q are the
    // same rotation.
    EXPECT_TRUE(near(f->q * glm::vec3(0, 0, 1), engine::eulerDegrees({10, 20, 30}) * glm::vec3(0, 0, 1)));
    EXPECT_EQ(f->color, (engine::Color{0.25f, 0.5f, 0.75f, 1.f})) << "three channels: alpha stays opaque";
    EXPECT_EQ(f->mode, Mode::Drive);
    ASSERT_EQ(f->items.size(), 3u);
    EXPECT_EQ(f->items[0].n, 1);
    EXPECT_EQ(f->items[0].label, "one");
    EXPECT_EQ(f->items[1].n, 2);
    EXPECT_EQ(f->items[1].label, "") << "a struct member left out keeps its default";
    EXPECT_EQ(f->items[2].label, "three");
    EXPECT_EQ(f->names, (std::vector<std::string>{"a", "b"}));

    engine::SceneObject* child = engine.world().findPath("/Root/Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(f->target.get(), child);
    // This reference and the marker below point at the same object; the type given in the file
    // decides which component each one gets.
    EXPECT_EQ(f->anyComponent.get(), child->getComponent<HookLog>());
    EXPECT_EQ(f->marker.get(), child->getComponent<Marker>());
    EXPECT_TRUE(f->prefab.valid());
    EXPECT_EQ(f->prefab.name, "props/crate");
    // The root name comes from the template itself, not from an instance such as Crate1.
    EXPECT_EQ(f->prefab.rootName, "Crate");

    auto* panel = componentAt<Fields>("/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mode, Mode::Idle) << "enums also take their integer";
    EXPECT_FALSE(panel->enabled());
    EXPECT_EQ(panel->marker.get(), componentAt<Marker>("/Twin[1]")) << "same-named siblings by index";
    EXPECT_EQ(panel->target.get(), engine.world().findPath("/Crate1/Lid")) << "a placed template by its placed path";
    auto* rect = componentAt<RectTransform>("/Panel");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchorMin, glm::vec2(0.5f, 0.25f));
    EXPECT_EQ(rect->anchorMax, glm::vec2(1.f)) << "a field not given keeps the type's default";
    EXPECT_EQ(engine.world().findPath("/Panel")->components().front().get(), rect) << "rect comes first";
}

TEST_F(ContentTest, ObjectsTakeNameTagActiveAndTransform) {
    load("Good");
    engine::SceneObject* root = engine.world().findPath("/Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Player");
    // Position, rotation and scale are checked separately, so a part landing in the wrong place
    // shows up by itself.
    EXPECT_EQ(root->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(root->transform().localScale(), glm::vec3(1, 1, 2));
    EXPECT_TRUE(near(root->transform().forward(), {1, 0, 0})) << "yaw 90: +Z turns to +X";
    EXPECT_FALSE(engine.world().findPath("/Root/Hidden")->activeSelf());
    EXPECT_TRUE(engine.world().findPath("/Root/Child")->activeInHierarchy());

    engine::SceneObject* crate = engine.world().findPath("/Crate1");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag(), "Cargo") << "what the placing entry leaves out comes from the template";
    EXPECT_EQ(crate->transform().localPosition(), glm::vec3(5, 0, 0));
    EXPECT_EQ(crate->transform().localScale(), glm::vec3(2)) << "each transform part overrides on its own";
    auto* inner = componentAt<Fields>("/Crate1");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->target.get(), engine.world().findPath("/Crate1/Lid"))
        << "template paths start at its root, whatever the instance is named";

    // A template that places a template, itself placed inactive.
    engine::SceneObject* pallet = engine.world().findPath("/Pallet");
    ASSERT_NE(pallet, nullptr);
    EXPECT_FALSE(pallet->activeSelf());
    // The reference belongs to the inner template, yet it resolves under the names of both
    // placings. It is already set although the pallet is inactive and its creation hooks have not
    // run.
    EXPECT_EQ(componentAt<Fields>("/Pallet/Load")->marker.get(), componentAt<Marker>("/Pallet/Load/Lid"));
}

TEST_F(ContentTest, CreationHooksRunInFileOrderAndInactiveObjectsWait) {
    load("Good");
    // A parent comes before its children, and siblings follow in file order. Hidden, the object
    // inside it and the pallet are absent because they are inactive.
    const std::vector<std::string> expected{"root.create",  "child.create", "twin0.create", "twin1.create",
                                            "crate.create", "lid.create"};
    EXPECT_EQ(journal(), expected);
    journal().clear();
    engine.world().findPath("/Root/Hidden")->setActive(true);
    // The inner object waits along with its inactive parent, and activating the parent creates
    // both, parent first.
    EXPECT_EQ(journal(), (std::vector<std::string>{"hidden.create", "inner.create"}));
    journal().clear();
    engine.world().findPath("/Pallet")->setActive(true);
    // The crate inside the pallet logs the same words as Crate1 did, so without clearing the
    // journal the two could not be told apart.
    EXPECT_EQ(journal(), (std::vector<std::string>{"pallet.create", "crate.create", "lid.create"}));
}

TEST_F(ContentTest, KeptObjectSurvivesALoadThroughTheSceneManager) {
    load("Keep");
    // Ref goes false when its object is destroyed, which lets the same two variables answer
    // afterwards which object survived.
    engine::Ref<engine::SceneObject> persistent = engine.world().findPath("/Persistent");
    engine::Ref<engine::SceneObject> temporary = engine.world().findPath("/Temporary");
    ASSERT_TRUE(persistent && temporary);
    journal().clear();

    // Unlike loadNow, this only asks for the load; success here does not mean the scene has
    // changed yet.
    ASSERT_TRUE(engine.scenes().loadScene("Other"));
    engine.frame();  // the load is carried out at the end of the frame
    EXPECT_EQ(engine.scenes().activeName(), "Other");
    EXPECT_TRUE(persistent) << "kept across loads";
    EXPECT_FALSE(temporary);
    EXPECT_NE(engine.world().findPath("/OtherRoot"), nullptr);
    // The order is part of the check: the old scene's destroy hook runs before the new scene's
    // create hook.
    EXPECT_EQ(journal(), (std::vector<std::string>{"temporary.destroy", "other.create"}));

    // Loading the scene again brings a second copy; the first is still kept.
    load("Keep");
    EXPECT_TRUE(persistent);
    // Three are expected: the Persistent kept from the first load, and the new Persistent and
    // Temporary from the second.
    EXPECT_EQ(engine.world().findAllWithTag("Untagged").size(), 3u);
}

}  // namespace
}  // namespace contenttest
