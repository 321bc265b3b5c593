/*
 * Binds the names used in content files to the members of the test components, gives some of those
 * components creation hooks, and writes a minimal content folder. A component's fields are filled
 * from the file before its creation hook runs, so the hooks can use them to log, or to place
 * another template. Registration goes to the current engine's registry, so an engine must exist
 * first and content must be loaded afterwards. The journal is shared by the whole process and
 * nothing here empties it, so tests clear it themselves.
 */
#include "tests/engine/content/test_types.h"

#include <fstream>

#include "engine/content/content.h"
#include "engine/content/registry.h"

namespace contenttest {

// Built on first use and kept until the process ends, so the reference handed out stays valid from
// one test to the next.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

void HookLog::onCreate() { journal().push_back(label + ".create"); }
void HookLog::onDestroy() { journal().push_back(label + ".destroy"); }

void Keeper::onCreate() { engine::world().keepAcrossLoads(&object()); }

// Runs inside the instantiate or scene load that creates this object, so calls nest. No parent is
// passed, and a null result is ignored, which lets the outer object live on when the inner one is
// refused.
void Spawns::onCreate() { engine::content::instantiate(prefab, transform().position(), transform().rotation()); }

void registerTypes() {
    auto& r = engine::registry();
    // The gap between 0 and 3 matters: a reader that stored a name's position in the list would
    // give Drive the value 1.
    r.addEnum<Mode>({{"Idle", 0}, {"Drive", 3}});
    r.addStruct<Item>("Item", [](engine::FieldList<Item>& f) {
        f.field("n", &Item::n);
        f.field("label", &Item::label);
    });
    r.add<Marker>("Marker", [](engine::FieldList<Marker>& f) { f.field("id", &Marker::id); });
    r.add<HookLog>("HookLog", [](engine::FieldList<HookLog>& f) { f.field("label", &HookLog::label); });
    r.add<Keeper>("Keeper");
    r.add<Spawns>("Spawns", [](engine::FieldList<Spawns>& f) { f.field("prefab", &Spawns::prefab); });
    r.add<Sized>("Sized", [](engine::FieldList<Sized>& f) {
        f.positive("mass", &Sized::mass);
        f.positive("size", &Sized::size);
        f.field("path", &Sized::path);
    });
    r.add<RectTransform>("RectTransform", [](engine::FieldList<RectTransform>& f) {
        f.field("anchorMin", &RectTransform::anchorMin);
        f.field("anchorMax", &RectTransform::anchorMax);
    });
    // These strings are the keys in the data files and also appear in error messages, as in
    // "component Fields field 'f'", so renaming one means changing both the data and the tests.
    r.add<Fields>("Fields", [](engine::FieldList<Fields>& f) {
        f.field("i", &Fields::i);
        f.field("small", &Fields::small);
        f.field("f", &Fields::f);
        f.field("d", &Fields::d);
        f.field("b", &Fields::b);
        f.field("s", &Fields::s);
        f.field("v2", &Fields::v2);
        f.field("v3", &Fields::v3);
        f.field("q", &Fields::q);
        f.field("color", &Fields::color);
        f.field("mode", &Fields::mode);
        f.field("items", &Fields::items);
        f.field("names", &Fields::names);
        f.field("target", &Fields::target);
        f.field("targets", &Fields::targets);
        f.field("anyComponent", &Fields::anyComponent);
        f.field("marker", &Fields::marker);
        f.field("prefab", &Fields::prefab);
    });
}

// Not __FILE__: a compiler cache may rewrite source paths relative to the build folder.
std::filesystem::path fixtureFolder() { return std::filesystem::path(TOVREN_SOURCE_DIR) / "tests/engine/content/data"; }

void writeEmptyContent(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "scenes");
    std::filesystem::create_directories(folder / "templates");
    std::ofstream(folder / "build.json") << R"(["Menu"])";
    std::ofstream(folder / "scenes" / "Menu.json") << R"({"objects": []})";
}

}  // namespace contenttest
