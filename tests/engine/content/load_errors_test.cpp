// Bad content: every fault stops the load with one message naming the file, the object path and the
// field, and the scene already running stays as it was.
#include <cctype>
#include <fstream>

#include "engine/content/content.h"
#include "tests/engine/content/fixture.h"
#include "tests/support/temp_dir.h"

namespace contenttest {
namespace {

// One row of the table: the name handed to loadNow and pieces of the message it must give.
// Matching pieces rather than the whole text leaves the wording between them free to change.
struct BadScene {
    const char* scene;
    std::vector<std::string> says;  // each must appear in the message
    // The default lets a row leave this out; it is for messages that could blame the wrong cause.
    std::vector<std::string> never = {};  // none may
};

// Each row runs as a test of its own, with a new engine, so one refused scene cannot affect the
// next.
class BadSceneTest : public ContentTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, RefusedWithOneMessageAndThePreviousSceneStays) {
    load("Good");
    // These are held as Ref, which turns false once its object is destroyed. Looking the paths up
    // again afterwards would not be enough: a load that tore the scene down and rebuilt it would
    // offer new objects at the same paths.
    engine::Ref<engine::SceneObject> root = engine.world().findPath("/Root");
    engine::Ref<engine::SceneObject> crate = engine.world().findPath("/Crate1/Lid");
    engine::Ref<Fields> fields = componentAt<Fields>("/Root");
    // Both baselines are taken after Good is in place, so they already include its objects and its
    // load.
    const std::size_t objects = engine.world().objectCount();
    const int loads = engine.scenes().loadCount();
    // Loading Good has itself filled the journal with creation hooks; without this the check for
    // an empty journal would fail on those.
    journal().clear();

    const BadScene& c = GetParam();
    std::string error;
    // Calls loadNow directly because the fixture's load asserts success.
    EXPECT_FALSE(engine.scenes().loadNow(c.scene, &error));
    for (const auto& s : c.says) EXPECT_NE(error.find(s), std::string::npos) << "missing '" << s << "' in: " << error;
    for (const auto& s : c.never) EXPECT_EQ(error.find(s), std::string::npos) << "'" << s << "' in: " << error;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be -61 and count as
    // below 0x20. As unsigned it is 195 and passes, while a newline (0x0A) or a tab (0x09) still
    // fails.
    for (const char ch : error)
        ASSERT_GE(static_cast<unsigned char>(ch), 0x20u) << "one line, input escaped: " << error;

    EXPECT_EQ(engine.scenes().activeName(), "Good");
    // A refused load is not counted, so the counter tells how many scenes really came up.
    EXPECT_EQ(engine.scenes().loadCount(), loads);
    EXPECT_TRUE(root && crate && fields);
    EXPECT_EQ(fields->target.get(), engine.world().findPath("/Root/Child")) << "references of the old scene hold";
    // Catches objects of the refused scene left behind in the world, which the references to the
    // old objects would not show.
    EXPECT_EQ(engine.world().objectCount(), objects);
    // Covers both directions: no destroy hook for Good, and no create hook for objects read before
    // the fault was found.
    EXPECT_TRUE(journal().empty()) << "no hook of the old or the half-read scene ran";
}

// For rows that also pin which file is named. Only the end of the path is matched, so the place of
// the fixture folder does not matter; faults inside a template expect its templates/ path instead.
const std::string kScenes = "scenes/";

// Numbers are refused at three levels, and the rows keep them apart. 1e400 does not fit a double
// and fails in parsing; 1e+39 fits a double but not a float, whose limit is about 3.4e38; 1e+30
// fits a float but lies outside the -1e6 to 1e6 allowed for a coordinate. References likewise fail
// in different ways: no object at the path, no such component on the object, a component of the
// wrong type, or a path that matches two objects.
INSTANTIATE_TEST_SUITE_P(
    Files, BadSceneTest,
    ::testing::Values(
        // A syntax error is said as one, not as a number out of range.
        BadScene{"bad_json", {"scene 'bad_json'", kScenes + "bad_json.json", "parse error at line 3, column"},
                 {"larger than a double"}},
        BadScene{"bad_unknown_type",
                 {kScenes + "bad_unknown_type.json", "/Root/Child component Nope", "unknown component type"}},
        BadScene{"bad_unknown_field",
                 {kScenes + "bad_unknown_field.json", "/Root component Fields field 'itemz'", "unknown field",
                  "items"}},
        BadScene{"bad_wrong_type",
                 {kScenes + "bad_wrong_type.json",
                  "/Root/Child component Fields field 'items[2].n': expected an integer, found a string"}},
        BadScene{"bad_dangling_object",
                 {kScenes + "bad_dangling_object.json", "/Root component Fields field 'target'",
                  "no object at /Root/Missing"}},
        // An element of a list is named by its index, whether its own value is wrong or the object
        // it names is missing once the scene is built.
        BadScene{"bad_list_element",
                 {kScenes + "bad_list_element.json", "/Root component Fields field 'names[2]': expected a string"}},
        BadScene{"bad_dangling_in_list",
                 {kScenes + "bad_dangling_in_list.json", "/Root component Fields field 'targets[1]'",
                  "no object at /Root/Missing"}},
        BadScene{"bad_dangling_component",
                 {kScenes + "bad_dangling_component.json", "/Root component Fields field 'marker'",
                  "/Root/Child has no Marker component"}},
        BadScene{"bad_wrong_component_type",
                 {kScenes + "bad_wrong_component_type.json", "/Root component Fields field 'marker'",
                  "not of the type this field holds"}},
        BadScene{"bad_unknown_template",
                 {kScenes + "bad_unknown_template.json", "/Root field 'children[0].template'",
                  "unknown template 'props/nope'"}},
        BadScene{"bad_unknown_template_ref",
                 {kScenes + "bad_unknown_template_ref.json", "/Root component Fields field 'prefab'",
                  "unknown template 'props/nope'"}},
        BadScene{"bad_unknown_key",
                 {kScenes + "bad_unknown_key.json", "/Root/Child field 'colour'", "unknown key"}},
        BadScene{"bad_template_inside",
                 {"templates/props/broken.json", "/Broken/Part component Fields field 'f'",
                  "expected a number, found a string", "placed at /Holder/B by scene 'bad_template_inside'"}},
        BadScene{"bad_template_cycle", {"places itself (loop/a -> loop/b -> loop/a)"}},
        BadScene{"bad_transform",
                 {"/Root field 'transform.rotation'", "expected an array of 3 numbers, found 2"}},
        BadScene{"bad_override", {"field 'objects[0].components'", "unknown key in a placed template"}},
        BadScene{"bad_transform_key",
                 {"/Root field 'transform.positon'", "unknown key in a transform (it may have position, rotation, scale)"}},
        BadScene{"bad_template_root_key",
                 {"templates/props/loose_root.json", "/Loose field 'colour'", "unknown key in a template's root object",
                  "placed at /Holder/L by scene 'bad_template_root_key'"}},
        BadScene{"bad_enum", {"/Root component Fields field 'mode'", "unknown value 'Fly'", "Idle, Drive"}},
        BadScene{"bad_range", {"/Root component Fields field 'small'", "from 0 to 255, found 300"}},
        BadScene{"bad_top_level", {kScenes + "bad_top_level.json", "field 'lights'", "unknown key"}},
        BadScene{"bad_generated", {kScenes + "bad_generated.json", "field 'generated'", "expected a note (a string)"}},
        BadScene{"bad_huge_number",
                 {kScenes + "bad_huge_number.json", "number overflow parsing '1e400'", "larger than a double holds"}},
        BadScene{"bad_float_range",
                 {kScenes + "bad_float_range.json", "/Root field 'transform.position[1]'", "from -3.4e38 to 3.4e38",
                  "found 1e+39"}},
        BadScene{"bad_float_field",
                 {"/Root component Fields field 'f'", "from -3.4e38 to 3.4e38 (a float), found -1e+300"}},
        BadScene{"bad_bracket_name", {kScenes + "bad_bracket_name.json", "children[0].name", "cannot end in ']'"}},
        BadScene{"bad_bracket_template", {"templates/props/bracket.json", "object.name", "does not end in ']'"}},
        BadScene{"bad_deep", {kScenes + "bad_deep.json", "nest deeper than 200 levels"}},
        // Numbers a field reads but nothing can work with.
        BadScene{"bad_far_waypoint",
                 {kScenes + "bad_far_waypoint.json", "/Root component Sized field 'path[1][0]'",
                  "a coordinate from -1e6 to 1e6", "found 1e+30"}},
        BadScene{"bad_far_position",
                 {"/Root field 'transform.position[2]'", "a coordinate from -1e6 to 1e6", "found 3.4e+38"}},
        BadScene{"bad_zero_scale", {"/Root/Flat field 'transform.scale'", "flattens the object"}},
        BadScene{"bad_zero_mass", {"/Root component Sized field 'mass'", "expected more than 0", "found 0"}},
        BadScene{"bad_negative_size", {"/Root component Sized field 'size[1]'", "expected more than 0", "found -2"}},
        BadScene{"bad_ambiguous_ref",
                 {"/Root component Fields field 'target'", "/Root/Twin is ambiguous: 2 objects",
                  "/Root/Twin[0] .. [1]"}},
        // Keys and names holding control characters are shown escaped, on one line.
        BadScene{"bad_control_key", {"/Root field 'col\\nour'", "unknown key"}},
        BadScene{"bad_control_name", {"/Ro\\u0000ot component No\\tpe", "(no type 'No\\tpe' is registered)"}},
        // Names outside the build list never reach the file system, however they look.
        BadScene{"Nope", {"'Nope' is not in the build list"}},
        BadScene{"../Good", {"not in the build list"}},
        BadScene{"scenes/Good", {"not in the build list"}},
        BadScene{"/etc/passwd", {"not in the build list"}},
        BadScene{"Good.json", {"not in the build list"}},
        BadScene{"", {"not in the build list"}}),
    [](const auto& param) {
        // gtest accepts only letters, digits and underscores in a parameter name, and the names
        // must be unique. Other characters become underscores, so "../Good" turns into "___Good",
        // and the index in front keeps names distinct and non-empty even for the empty scene name.
        // Adding a row in the middle therefore renames the tests after it.
        std::string n;
        // isalnum is undefined for negative values other than EOF, hence the cast.
        for (char ch : std::string(param.param.scene)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return std::to_string(param.index) + "_" + n;
    });

// The accepted side of the limits in the table above: values close to a refused one that must
// still load.
TEST_F(ContentTest, MirrorsIndexedTwinsAndSmallPositiveSizesLoad) {
    load("Shaped");
    const engine::SceneObject* root = engine.world().findPath("/Root");
    ASSERT_TRUE(root);
    // A negative scale mirrors the object and is allowed; the table's bad_zero_scale row covers a
    // scale that flattens it.
    EXPECT_EQ(root->transform().localScale(), glm::vec3(-1.f, 2.f, 1.f));
    // With two siblings called Twin the bare path is refused as ambiguous; the index, counted from
    // zero, picks the second.
    EXPECT_EQ(componentAt<Fields>("/Root")->target.get(), engine.world().findPath("/Root/Twin[1]"));
    const Sized* s = componentAt<Sized>("/Root");
    ASSERT_TRUE(s);
    // The limit is "more than 0" with no larger minimum, so a small mass is kept as it is.
    EXPECT_FLOAT_EQ(s->mass, 0.01f);
    ASSERT_EQ(s->path.size(), 2u);
    // Exactly 1e6 is accepted: the coordinate range includes its end.
    EXPECT_FLOAT_EQ(s->path[1].x, 1e6f);
}

// A generated scene says so at its top; the note changes nothing in what is built.
TEST_F(ContentTest, AGeneratedSceneCarriesANoteTheLoaderPassesOver) {
    load("Generated");
    EXPECT_NE(engine.world().findPath("/Root/Child"), nullptr);
    // Root and Child account for both objects, so the note has produced none.
    EXPECT_EQ(engine.world().objectCount(), 2u);
}

TEST(BuildList, OnlyPlainDistinctNamesPass) {
    struct Case {
        const char* json;
        bool ok;
        const char* says;
    };
    // Entries are counted from zero, so "entry 1" is the second name. A space inside a name is
    // allowed, as in "Level 2", but not in front of it. The last row is cut off in mid-array and
    // has to come back as a parse error, not as a bad name.
    for (const Case& c : std::vector<Case>{
             {R"(["Menu", "level_builder_1", "Level 2"])", true, ""},
             {R"([])", false, "non-empty array"},
             {R"({"Menu": 1})", false, "found an object"},
             {R"(["Menu", 3])", false, "entry 1: expected a scene name, found an integer"},
             {R"(["Menu", "../x"])", false, "'../x' is not a scene name"},
             {R"(["a/b"])", false, "'a/b' is not a scene name"},
             {R"(["/etc/passwd"])", false, "not a scene name"},
             {R"(["x.json"])", false, "not a scene name"},
             {R"([""])", false, "not a scene name"},
             {R"([" Menu"])", false, "not a scene name"},
             {R"(["Menu", "Menu"])", false, "listed twice"},
             {R"(["Menu",)", false, "parse error at line 1"},
         }) {
        std::vector<std::string> names;
        std::string error;
        EXPECT_EQ(engine::content::parseBuildList(c.json, names, error), c.ok) << c.json;
        // The message is looked at only for refused lists; accepted rows leave says empty.
        if (!c.ok) {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.json << " -> " << error;
        }
    }
    // Template names may contain folders, unlike scene names, where "a/b" is refused above.
    EXPECT_TRUE(engine::content::isTemplateName("trucks/hauler"));
    // Each name breaks the form in its own way: a parent step, an empty part in the middle, at the
    // front or at the end, a file extension, and a backslash.
    for (const char* bad : {"../hauler", "trucks//hauler", "/trucks", "trucks/", "trucks/hauler.json", "a\\b"})
        EXPECT_FALSE(engine::content::isTemplateName(bad)) << bad;
}

TEST(BuildList, AListedSceneWithoutItsFileIsRefusedAtInstall) {
    testsupport::TempDir dir;
    writeEmptyContent(dir.path());
    // Replaces the list in the prepared folder. The stream is a temporary, closed at the end of
    // this statement, so the text is on disk before install reads it. Menu has its scene file
    // there, so the fault expected is entry 1.
    std::ofstream(dir.path() / "build.json") << R"(["Menu", "Gone"])";
    engine::Engine e;
    std::string error;
    EXPECT_FALSE(engine::content::install(e, dir.path(), &error));
    EXPECT_NE(error.find((dir.path() / "build.json").string() + ": entry 1: scene 'Gone' has no file (" +
                         (dir.path() / "scenes" / "Gone.json").string() + ")"),
              std::string::npos)
        << error;
    // Menu was fine on its own, yet it is not kept: a refused install leaves no partial list.
    EXPECT_TRUE(e.scenes().buildList().empty());
}

TEST(BuildList, ABadListIsRefusedAtInstall) {
    testsupport::TempDir dir;
    // The folder holds nothing but this list, so Menu has no scene file either. The message is
    // still expected to name entry 1, which means the names are judged before the files are looked
    // for.
    std::ofstream(dir.path() / "build.json") << R"(["Menu", "../../etc/passwd"])";
    engine::Engine e;
    std::string error;
    EXPECT_FALSE(engine::content::install(e, dir.path(), &error));
    EXPECT_NE(error.find((dir.path() / "build.json").string()), std::string::npos) << error;
    EXPECT_NE(error.find("entry 1"), std::string::npos) << error;
    EXPECT_TRUE(e.scenes().buildList().empty());
}

}  // namespace
}  // namespace contenttest
