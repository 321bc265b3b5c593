// Buttons bound in a scene file: a click runs the named handler of the target component, before
// the listeners added in code; a handler the type does not register stops the load and says which
// handlers it has.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace {

// One list for the whole process, written to by handlers and listeners alike, so that their common
// order can be compared. It outlives each test, which is why SetUp clears it.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// Each handler notes its object's name and its own, which shows which target ran and when.
class Counter : public engine::Component {
public:
    void Bump() { calls().push_back(object().name() + ".Bump"); }
    void Reset() { calls().push_back(object().name() + ".Reset"); }
};

// Scene files refer to the type and its handlers by the strings given here, not by the C++ names.
// The error text checked at the end lists the handlers in this order.
void registerTypes(engine::ComponentRegistry& r) {
    engine::ui::registerComponents(r);
    r.add<Counter>("BindingCounter", [](engine::FieldList<Counter>& f) {
        f.handler("Bump", &Counter::Bump);
        f.handler("Reset", &Counter::Reset);
    });
}

void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// onClick is pasted in as raw JSON, so it has to be a complete array.
std::string sceneWith(const std::string& onClick) {
    return R"({"objects": [
      {"name": "Target", "components": [{"type": "BindingCounter"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Btn", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "onClick": )" +
           onClick + R"(}]}]}]})";
}

class ButtonBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The types have to be known before a scene that uses them is loaded.
        registerTypes(engine::registry(engine));
        calls().clear();
        write(dir.path() / "build.json", R"(["Good", "Misspelt", "UnknownType"])");
        write(dir.path() / "scenes/Good.json",
              sceneWith(R"([{"component": "/Target", "type": "BindingCounter", "handler": "Bump"},
                             {"component": "/Target", "type": "BindingCounter", "handler": "Reset"}])"));
        write(dir.path() / "scenes/Misspelt.json",
              sceneWith(R"([{"component": "/Target", "type": "BindingCounter", "handler": "Bmup"}])"));
        write(dir.path() / "scenes/UnknownType.json",
              sceneWith(R"([{"component": "/Target", "type": "NoSuchType", "handler": "Bump"}])"));
        std::string error;
        // Install has to succeed even though two of the listed scenes have bad bindings; those
        // errors come up when the scene is loaded.
        ASSERT_TRUE(engine::content::install(engine, dir.path(), &error)) << error;
    }
    // Declared before the engine, so the folder is still there while the engine is destroyed.
    testsupport::TempDir dir{"tovren-binding"};
    engine::Engine engine;
};

TEST_F(ButtonBindingTest, AClickRunsTheBoundHandlersInOrderThenTheListeners) {
    std::string error;
    ASSERT_TRUE(engine.scenes().loadNow("Good", &error)) << error;
    auto* button = engine.world().findPath("/Canvas/Btn")->getComponent<engine::ui::Button>();
    ASSERT_EQ(button->onClick.size(), 2u);
    button->addListener([] { calls().push_back("listener"); });
    button->click();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Target.Bump", "Target.Reset", "listener"}));

    // A target destroyed since is skipped; the listeners still run.
    calls().clear();
    engine.world().destroy(engine.world().findPath("/Target"));
    // destroy only marks the object; the flush removes it, so the click below meets a binding
    // whose target is really gone.
    engine.world().flushDestroys();
    button->click();
    EXPECT_EQ(calls(), (std::vector<std::string>{"listener"}));
}

TEST_F(ButtonBindingTest, ABindingToAHandlerTheTypeDoesNotHaveStopsTheLoad) {
    struct Case {
        const char* scene;
        const char* says;
    };
    // The expected text quotes the misspelt name and lists the valid ones, so that the mistake can
    // be put right from the message alone.
    for (const Case& c : {Case{"Misspelt", "BindingCounter has no handler 'Bmup' (it has Bump, Reset)"},
                          Case{"UnknownType", "unknown component type 'NoSuchType'"}}) {
        std::string error;
        EXPECT_FALSE(engine.scenes().loadNow(c.scene, &error)) << c.scene;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("/Canvas/Btn"), std::string::npos) << "names the object: " << error;
        EXPECT_NE(error.find("onClick[0]"), std::string::npos) << "names the field: " << error;
    }
}

}  // namespace
