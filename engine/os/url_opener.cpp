#include "engine/os/url_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/os/os_state.h"
#include "engine/os/platform.h"

extern char** environ;

namespace engine::os {

namespace {

#if defined(__EMSCRIPTEN__)
// In a page the browser opens links itself, in a new tab with no hold on this one. Only web
// addresses: a javascript: or data: URL would run inside the browser.
EM_JS(int, openInBrowser, (const char* url), {
    let protocol;
    try {
        protocol = new URL(UTF8ToString(url)).protocol;
    } catch (e) {
        return 0;
    }
    // Under node (the unit tests) there is no window: nothing could open the link.
    if (protocol !== "http:" && protocol !== "https:" || typeof window === "undefined") return 0;
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
});
#endif

void reap(std::vector<pid_t>& running) {
    std::erase_if(running, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// The opener and whatever browser it starts get no stdin or stdout: those may carry the automation
// protocol. Errors still reach stderr.
#if !defined(__EMSCRIPTEN__)
int spawnOpener(pid_t* pid, std::string program, std::string url) {
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Signals the game blocks or ignores are not the browser's business.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char* argv[] = {program.data(), url.data(), nullptr};
    const int rc = posix_spawnp(pid, program.c_str(), &files, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    return rc;
}
#endif

}  // namespace

bool openUrl(std::string_view url) {
    detail::OsState* s = detail::osStateFor("engine::os::openUrl");
    if (!s) return false;
    reap(s->running);
    s->opened.emplace_back(url);
    if (s->recording || s->platform == Platform::Headless) return true;
    if (url.find('\0') != std::string_view::npos) {
        logError("os: not opening a URL that holds a NUL byte");
        return false;
    }
#if defined(__EMSCRIPTEN__)
    if (!openInBrowser(std::string(url).c_str())) {
        logError("os: the browser opens only http and https addresses; not opening this URL");
        return false;
    }
    return true;
#else
    pid_t pid = 0;
    if (const int rc = spawnOpener(&pid, s->opener, std::string(url)); rc != 0) {
        // The URL itself is left out: it may carry tokens.
        logError("os: cannot start '" + s->opener + "' to open a URL: " + std::strerror(rc));
        return false;
    }
    s->running.push_back(pid);
    return true;
#endif
}

void setUrlRecording(bool on) {
    if (detail::OsState* s = detail::osStateFor("engine::os::setUrlRecording")) s->recording = on;
}
const std::vector<std::string>& openedUrls() {
    static const std::vector<std::string> none;
    const detail::OsState* s = detail::osState();
    return s ? s->opened : none;
}
void clearOpenedUrls() {
    if (detail::OsState* s = detail::osState()) s->opened.clear();
}
void setUrlOpener(std::string program) {
    if (detail::OsState* s = detail::osStateFor("engine::os::setUrlOpener")) s->opener = std::move(program);
}

std::size_t runningUrlOpeners() {
    detail::OsState* s = detail::osState();
    if (!s) return 0;
    reap(s->running);
    return s->running.size();
}

}  // namespace engine::os
