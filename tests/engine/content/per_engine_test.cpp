// Each engine has its own component registry, type-name table and template library: an engine made
// after another starts with no types, no names and nothing parsed, with nothing reset in between.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/core.h"
#include "engine/core/type_names.h"
#include "tests/engine/content/test_types.h"
#include "tests/support/temp_dir.h"

namespace contenttest {
namespace {

void writeBox(const std::filesystem::path& folder, int id) {
    std::ofstream(folder / "templates" / "box.json")
        << R"({"object": {"name": "Box", "components": [{"type": "Marker", "id": )" << id << "}]}}";
}

TEST(PerEngine, ASecondEngineSeesNoneOfTheFirstsTypesNamesOrTemplates) {
    testsupport::TempDir dir;
    writeEmptyContent(dir.path());
    writeBox(dir.path(), 5);
    {
        engine::Engine first;
        registerTypes();
        ASSERT_TRUE(engine::content::install(first, dir.path()));
        engine::TemplateRef box;
        ASSERT_TRUE(engine::content::loadTemplate("box", box));
        ASSERT_NE(engine::registry().find("Marker"), nullptr);
        ASSERT_EQ(engine::typeNameOf(typeid(Marker)), "Marker");
    }
    writeBox(dir.path(), 7);  // the first engine had the old file parsed

    engine::Engine second;
    EXPECT_TRUE(engine::registry().names().empty());
    EXPECT_EQ(engine::registry().find("Marker"), nullptr);
    EXPECT_EQ(engine::registry().find(std::type_index(typeid(Marker))), nullptr);
    EXPECT_EQ(engine::typeNameOf(typeid(Marker)), "contenttest::Marker");
    engine::TemplateRef ref;
    std::string error;
    EXPECT_FALSE(engine::content::loadTemplate("box", ref, &error));
    EXPECT_NE(error.find("no content folder is installed"), std::string::npos) << error;

    // Installed but with no types registered, the template's component type is unknown here.
    ASSERT_TRUE(engine::content::install(second, dir.path()));
    ASSERT_TRUE(second.scenes().loadNow("Menu"));
    EXPECT_FALSE(engine::content::loadTemplate("box", ref, &error));
    EXPECT_NE(error.find("no type 'Marker' is registered"), std::string::npos) << error;

    // Its own registration, and the template is read from the file as it is now.
    registerTypes();
    engine::SceneObject* placed = engine::content::instantiate("box", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getComponent<Marker>()->id, 7);
    EXPECT_EQ(placed->getComponent<Marker>()->typeName(), "Marker");
}

TEST(PerEngine, WithNoEngineThereIsNoRegistryAndNoTemplate) {
    ASSERT_EQ(engine::Engine::tryCurrent(), nullptr);
    EXPECT_EQ(engine::typeNameOf(typeid(Marker)), "contenttest::Marker");
    engine::TemplateRef ref;
    std::string error;
    EXPECT_FALSE(engine::content::loadTemplate("box", ref, &error));
    EXPECT_NE(error.find("no engine is running"), std::string::npos) << error;
    EXPECT_EQ(error, "engine::content::loadTemplate('box'): no engine is running; make the engine first");
    EXPECT_DEATH((void)engine::registry(), "error: engine::registry: no engine is running; make the engine first");
}

}  // namespace
}  // namespace contenttest
