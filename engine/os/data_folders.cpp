#include "engine/os/data_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"

namespace engine::os {

namespace {

std::filesystem::path g_dataOverride;
std::filesystem::path g_content;

std::filesystem::path env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::filesystem::path(v) : std::filesystem::path();
}

std::filesystem::path homeFolder() {
    std::filesystem::path home = env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

std::filesystem::path ensured(std::filesystem::path p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    if (ec) logError("os: cannot create the data folder " + p.string() + ": " + ec.message());
    return p;
}

}  // namespace

void setDataFolderOverride(std::filesystem::path p) { g_dataOverride = std::move(p); }

std::filesystem::path userDataFolder() {
    if (!g_dataOverride.empty()) return ensured(g_dataOverride);
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (std::filesystem::path xdg = env("XDG_DATA_HOME"); xdg.is_absolute()) return ensured(xdg / "tovren");
    std::filesystem::path home = homeFolder();
    if (home.empty()) {
        logError("os: neither XDG_DATA_HOME nor HOME is set; keeping user data in ./tovren-data (use --data-dir)");
        return ensured("tovren-data");
    }
    return ensured(home / ".local" / "share" / "tovren");
}

std::filesystem::path persistentDataPath() { return userDataFolder(); }

std::filesystem::path applicationDataPath() { return ensured(userDataFolder() / "app"); }

void setContentFolder(std::filesystem::path p) { g_content = std::move(p); }

std::filesystem::path contentFolder() {
    if (std::filesystem::path fromEnv = env("TOVREN_CONTENT"); !fromEnv.empty()) return fromEnv;
    if (!g_content.empty()) return g_content;
    return "data";
}

}  // namespace engine::os
