#pragma once
// A headless engine for the older level components: physics, the UI system (clicks, mouse-up on
// colliders through the camera picker, the immediate-mode record), every component type registered,
// the shipped content installed and a fresh settings store in a temporary data folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/core.h"
#include "engine/os/data_folders.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/store/settings.h"
#include "engine/ui/ui.h"
#include "game/register.h"
#include "tests/game/game_types.h"
#include "tests/support/temp_dir.h"
#include "vehicle/vehicle.h"

namespace legacytest {

class LegacyTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::registerAllTypes(engine);
        engine::os::setDataFolderOverride(engine.host(), dir.path() / "user");
        std::string error;
        store = engine::Settings::open(dir.path() / "user", &error);
        ASSERT_TRUE(store) << error;
        engine::setSettings(engine.host(), store.get());
        engine.addModule(&physics);
        engine.addModule(&ui);
        engine::render::installPicking(ui);
        // As the program does: the host knows the content folder the build was made with.
        engine::os::setContentFolder(engine.host(), TOVREN_CONTENT_DIR);
        ASSERT_TRUE(engine::content::install(engine, TOVREN_CONTENT_DIR, &error)) << error;
    }
    void TearDown() override {
        engine.world().destroyAll();
        engine.removeModule(&ui);
        engine.removeModule(&physics);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
    engine::SceneObject* object(const char* name) { return engine.world().createObject(name); }

    testsupport::TempDir dir{"tovren-legacy"};
    std::unique_ptr<engine::Settings> store;
    engine::Engine engine;
    engine::physics::PhysicsWorld physics;
    engine::ui::UiSystem ui;
};

}  // namespace legacytest
