#include "engine/os/data_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/host.h"
#include "engine/core/log.h"

namespace engine::os {

namespace {

/// What a host keeps of the folders: the --data-dir override and the build's content folder.
struct Folders {
    std::filesystem::path dataOverride;
    std::filesystem::path content;
};

/// The host's folders if it set any, else null (then only the environment answers).
const Folders* foldersOf(const Host& host) { return host.findState<Folders>(); }

const Folders* currentFolders() {
    Engine* e = Engine::tryCurrent();
    return e ? foldersOf(e->host()) : nullptr;
}

/// The current engine's host's folders, for a change; null, with the line every short form gives
/// when no engine runs (`form` the call that asked).
Folders* currentFoldersFor(const char* form) {
    Engine* e = Engine::tryCurrent();
    if (!e) {
        logError(noEngineRunning(form) + " (or set it on the host)");
        return nullptr;
    }
    return &e->host().state<Folders>();
}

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

/// Where the user data goes; empty when nothing in the environment says.
std::filesystem::path plannedFolderOf(const Folders* f) {
    if (f && !f->dataOverride.empty()) return f->dataOverride;
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (std::filesystem::path xdg = env("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "tovren";
    std::filesystem::path home = homeFolder();
    return home.empty() ? std::filesystem::path() : home / ".local" / "share" / "tovren";
}

std::filesystem::path userDataFolderOf(const Folders* f) {
    std::filesystem::path p = plannedFolderOf(f);
    if (p.empty()) {
        logError("os: neither XDG_DATA_HOME nor HOME is set; keeping user data in ./tovren-data (use --data-dir)");
        return ensured("tovren-data");
    }
    return ensured(std::move(p));
}

std::filesystem::path contentFolderOf(const Folders* f) {
    if (std::filesystem::path fromEnv = env("TOVREN_CONTENT"); !fromEnv.empty()) return fromEnv;
    if (f && !f->content.empty()) return f->content;
    return "data";
}

}  // namespace

void setDataFolderOverride(std::filesystem::path p) {
    if (p.empty() && !Engine::tryCurrent()) return;  // nothing to clear
    if (Folders* f = currentFoldersFor("engine::os::setDataFolderOverride")) f->dataOverride = std::move(p);
}
void setDataFolderOverride(Host& host, std::filesystem::path p) { host.state<Folders>().dataOverride = std::move(p); }

std::filesystem::path userDataFolder() { return userDataFolderOf(currentFolders()); }
std::filesystem::path userDataFolder(const Host& host) { return userDataFolderOf(foldersOf(host)); }
std::filesystem::path plannedUserDataFolder(const Host& host) { return plannedFolderOf(foldersOf(host)); }

std::filesystem::path persistentDataPath() { return userDataFolder(); }

std::filesystem::path applicationDataPath() { return ensured(userDataFolder() / "app"); }

void setContentFolder(std::filesystem::path p) {
    if (p.empty() && !Engine::tryCurrent()) return;  // nothing to clear
    if (Folders* f = currentFoldersFor("engine::os::setContentFolder")) f->content = std::move(p);
}
void setContentFolder(Host& host, std::filesystem::path p) { host.state<Folders>().content = std::move(p); }

std::filesystem::path contentFolder() { return contentFolderOf(currentFolders()); }
std::filesystem::path contentFolder(const Host& host) { return contentFolderOf(foldersOf(host)); }

}  // namespace engine::os
