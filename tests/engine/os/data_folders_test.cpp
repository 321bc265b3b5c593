#include "engine/os/data_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets (or unsets, for nullopt) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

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
        if (xdg && xdg->rfind("{tmp}", 0) == 0) xdg = dir.path().string() + xdg->substr(5);
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);
        ScopedEnv homeEnv("HOME", (dir.path() / "home").string());
        engine::os::setDataFolderOverride(c.useOverride ? dir.path() / "override" : fs::path());

        const fs::path expected = dir.path() / c.expected;
        EXPECT_EQ(engine::os::userDataFolder(), expected);
        EXPECT_TRUE(fs::is_directory(expected));
        EXPECT_EQ(engine::os::persistentDataPath(), expected);
        EXPECT_EQ(engine::os::applicationDataPath(), expected / "app");
        EXPECT_TRUE(fs::is_directory(expected / "app"));
        engine::os::setDataFolderOverride({});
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
        engine::os::setContentFolder(c.setByProgram);
        EXPECT_EQ(engine::os::contentFolder(), fs::path(c.expected));
    }
    engine::os::setContentFolder({});
}

}  // namespace
