// Automation reads and writes registered fields as JSON text in the scene-file form.
#include "tests/engine/content/fixture.h"

namespace contenttest {
namespace {

// Equal text alone could hide a loss that get and set share, so the typed members are compared
// too, after the loop.
TEST_F(ContentTest, EveryFieldRoundTripsThroughGetAndSet) {
    load("Good");
    auto* from = componentAt<Fields>("/Root");
    // Created after the load, so its Fields never went through the scene reader: whatever it ends
    // up holding came in through setField.
    engine::SceneObject* spare = engine.world().createObject("Spare");
    auto* to = spare->addComponent<Fields>();
    // Written out by hand rather than read from the registry, so a newly registered field is
    // covered only once its name is added here.
    const std::vector<std::string> fields{"i", "small", "f", "d", "b", "s", "v2", "v3", "q",
                                          "color", "mode", "items", "names", "target", "anyComponent",
                                          "marker", "prefab"};
    for (const auto& name : fields) {
        std::string text, again, error;
        ASSERT_TRUE(engine::content::getField(*from, name, text, error)) << name << ": " << error;
        ASSERT_TRUE(engine::content::setField(*to, name, text, error)) << name << " = " << text << ": " << error;
        ASSERT_TRUE(engine::content::getField(*to, name, again, error)) << error;
        EXPECT_EQ(again, text) << name;
    }
    // Pointer equality shows that a reference travels as a path and resolves to the same live
    // object, not to a copy of it.
    EXPECT_EQ(to->target.get(), from->target.get());
    EXPECT_EQ(to->marker.get(), from->marker.get());
    EXPECT_EQ(to->prefab.asset, from->prefab.asset);
    EXPECT_EQ(to->items.size(), 3u);
    EXPECT_EQ(to->mode, Mode::Drive);

    std::string text, error;
    ASSERT_TRUE(engine::content::getField(*from, "items", text, error));
    // Members holding their default are written too, such as the empty label and the last n of 0,
    // and the text has no spaces.
    EXPECT_EQ(text, R"([{"label":"one","n":1},{"label":"","n":2},{"label":"three","n":0}])");
    ASSERT_TRUE(engine::content::getField(*from, "q", text, error));
    EXPECT_EQ(text, "[10.0,20.0,30.0]") << "Euler degrees as written, not 29.999998";
    ASSERT_TRUE(engine::content::getField(*from, "anyComponent", text, error));
    EXPECT_EQ(text, R"({"component":"/Root/Child","type":"HookLog"})");
    ASSERT_TRUE(engine::content::getField(*componentAt<Fields>("/Panel"), "target", text, error));
    // The path goes through the placed name Crate1, although the template's own root is called
    // Crate.
    EXPECT_EQ(text, R"({"object":"/Crate1/Lid"})");
}

TEST_F(ContentTest, SetFieldRefusesBadValuesAndLeavesTheFieldAsItWas) {
    load("Good");
    auto* f = componentAt<Fields>("/Root");
    struct Case {
        const char* field;
        const char* json;
        const char* says;
    };
    // The first case starts with a valid element: were elements written as they are read,
    // items[0].n would become 9 before items[1] failed. In "12 13" the leading number is valid on
    // its own, yet the text after it makes the whole value refused.
    for (const Case& c : std::vector<Case>{
             {"items", R"([{"n": 9}, {"n": "x"}])", "/Root component Fields field 'items[1].n': expected an integer"},
             {"target", R"({"object": "/Nowhere"})", "field 'target': no object at /Nowhere"},
             {"marker", R"({"component": "/Twin", "type": "Marker"})", "/Twin has no Marker component"},
             {"prefab", R"({"template": "../x"})", "is not a template name"},
             {"i", "12 13", "not JSON"},
             {"nope", "1", "Fields has no field 'nope'"},
         }) {
        std::string error;
        EXPECT_FALSE(engine::content::setField(*f, c.field, c.json, error)) << c.field;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.field << ": " << error;
    }
    // Checked once after all the refusals, against what the Good scene put there.
    EXPECT_EQ(f->items.size(), 3u);
    EXPECT_EQ(f->items[0].n, 1) << "a value failing half-way writes nothing";
    EXPECT_EQ(f->target.get(), engine.world().findPath("/Root/Child"));
    EXPECT_TRUE(f->marker);
    EXPECT_EQ(f->prefab.name, "props/crate");

    // References given to set resolve against the live world, objects created after the load too.
    engine::SceneObject* late = engine.world().createObject("Late");
    std::string error;
    ASSERT_TRUE(engine::content::setField(*f, "target", R"({"object": "/Late"})", error)) << error;
    EXPECT_EQ(f->target.get(), late);
    // JSON null is a valid value for a reference: the call succeeds and empties the field.
    ASSERT_TRUE(engine::content::setField(*f, "target", "null", error)) << error;
    EXPECT_FALSE(f->target);
}

TEST_F(ContentTest, FindComponentByRegisteredName) {
    load("Good");
    engine::SceneObject* twin = engine.world().findPath("/Twin[1]");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(engine::content::findComponent(*twin, "Marker"), twin->getComponent<Marker>());
    EXPECT_EQ(engine::content::findComponent(*twin, "HookLog"), twin->getComponent<HookLog>());
    // Both misses return plain null, so the result alone does not tell a component the object
    // lacks from an unknown type name.
    EXPECT_EQ(engine::content::findComponent(*twin, "Fields"), nullptr);
    EXPECT_EQ(engine::content::findComponent(*twin, "Unheard"), nullptr);
}

}  // namespace
}  // namespace contenttest
