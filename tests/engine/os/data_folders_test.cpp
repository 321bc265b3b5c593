/*
 * Checks which source wins when the user data folder and the content folder are looked up: an
 * override or a set path, environment variables, or a default. The table tests set the environment
 * first, then make an engine, then apply the case's setting, and only then ask. The last test
 * makes its own Host and asks both with it and without it, before, during and after the life of an
 * engine that uses it.
 */
#include "engine/os/data_folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ScopedEnv;

TEST(DataFolders, TheUserDataFolderIsResolvedInOrder) {
    struct Case {
        const char* name;
        bool useOverride;
        std::optional<std::string> xdg;  // "{tmp}" stands for the temp folder
        const char* expected;            // relative to the temp folder
    };
    const Case cases[] = {
        {"override wins over both", true, "{tmp}/xdg", "override"},
        {"XDG_DATA_HOME", false, "{tmp}/xdg", "xdg/tovren"},
        {"HOME when XDG_DATA_HOME is unset", false, std::nullopt, "home/.local/share/tovren"},
        {"HOME when XDG_DATA_HOME is empty", false, "", "home/.local/share/tovren"},
        {"HOME when XDG_DATA_HOME is relative", false, "relative/xdg", "home/.local/share/tovren"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::optional<std::string> xdg = c.xdg;
        // The table cannot know the temp folder, so a leading "{tmp}" (five characters) is swapped
        // for it here: "{tmp}/xdg" becomes "<temp>/xdg", while "relative/xdg" and the empty string
        // pass through as they are.
        if (xdg && xdg->rfind("{tmp}", 0) == 0) xdg = dir.path().string() + xdg->substr(5);
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);
        ScopedEnv homeEnv("HOME", (dir.path() / "home").string());
        // A new engine for each case brings a host of its own, so the override set in the first
        // case cannot answer for the later ones.
        engine::Engine engine;
        if (c.useOverride) engine::os::setDataFolderOverride(dir.path() / "override");

        const fs::path expected = dir.path() / c.expected;
        EXPECT_EQ(engine::os::userDataFolder(), expected);
        // The test makes neither this folder nor its parents, so the lookup itself has to have
        // created them.
        EXPECT_TRUE(fs::is_directory(expected));
        EXPECT_EQ(engine::os::persistentDataPath(), expected);
        EXPECT_EQ(engine::os::applicationDataPath(), expected / "app");
        EXPECT_TRUE(fs::is_directory(expected / "app"));
    }
}

TEST(DataFolders, TheContentFolderIsResolvedInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> env;
        const char* setByProgram;
        const char* expected;
    };
    const Case cases[] = {
        {"environment wins", "/from/env", "/built/in", "/from/env"},
        {"the program's path", std::nullopt, "/built/in", "/built/in"},
        {"an empty variable counts as unset", "", "/built/in", "/built/in"},
        {"data by default", std::nullopt, "", "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("TOVREN_CONTENT", c.env);
        engine::Engine engine;
        // The last row passes an empty path, which counts as none set, so the lookup goes on to
        // "data".
        engine::os::setContentFolder(c.setByProgram);
        EXPECT_EQ(engine::os::contentFolder(), fs::path(c.expected));
    }
}

// The override and the content folder are a host's: the program's start-up asks its own host before
// the engine exists, and with no engine running only the environment answers.
TEST(DataFolders, TheFoldersAreTheHostsAndWithoutAnEngineTheEnvironmentAnswers) {
    testsupport::TempDir dir;
    ScopedEnv xdgEnv("XDG_DATA_HOME", (dir.path() / "xdg").string());
    ScopedEnv contentEnv("TOVREN_CONTENT", std::nullopt);
    // Declared outside the inner block so that it is still there after the engine that borrows it
    // by pointer has gone.
    engine::Host host;
    engine::os::setDataFolderOverride(host, dir.path() / "override");
    engine::os::setContentFolder(host, "/built/in");
    EXPECT_EQ(engine::os::userDataFolder(host), dir.path() / "override");
    EXPECT_EQ(engine::os::contentFolder(host), fs::path("/built/in"));

    // Without a host argument and with no engine running, the settings just made on this host must
    // not show.
    EXPECT_EQ(engine::os::userDataFolder(), dir.path() / "xdg" / "tovren");
    EXPECT_EQ(engine::os::contentFolder(), fs::path("data"));
    {
        engine::Engine engine(engine::EngineConfig{}, &host);
        EXPECT_EQ(engine::os::userDataFolder(), dir.path() / "override");
        EXPECT_EQ(engine::os::applicationDataPath(), dir.path() / "override" / "app");
        EXPECT_EQ(engine::os::contentFolder(), fs::path("/built/in"));
    }
    EXPECT_EQ(engine::os::userDataFolder(), dir.path() / "xdg" / "tovren");
    EXPECT_EQ(engine::os::userDataFolder(host), dir.path() / "override") << "the host outlives its engine";
}

}  // namespace
