/*
 * Gives each test its own engine with the test types registered and the fixture content installed,
 * because gtest builds a new fixture object per test. Loading and lookup by path then work on that
 * engine's world.
 */
#pragma once
// An engine with the fixture content installed (tests/engine/content/data).
#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/core/core.h"
#include "tests/engine/content/test_types.h"

namespace contenttest {

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTypes();
        journal().clear();
        std::string error;
        ASSERT_TRUE(engine::content::install(engine, fixtureFolder(), &error)) << error;
    }
    void load(const std::string& scene) {
        std::string error;
        // ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(engine.scenes().loadNow(scene, &error)) << error;
    }
    template <class T>
    T* componentAt(const std::string& path) {
        engine::SceneObject* o = engine.world().findPath(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    engine::Engine engine;
};

}  // namespace contenttest
