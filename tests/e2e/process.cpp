/*
 * Starts the built binary with pipes on its three standard streams, drives it from one poll loop,
 * then reaps it and turns its wait status into an exit code. Feeding input and draining output in
 * the same loop keeps parent and child from blocking each other on full pipes. The interrupt and
 * kill predicates see the result as filled so far, so a caller can signal the child in reaction to
 * its output. A separate helper splits collected text into lines.
 */
#include "tests/e2e/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace {

// Storing -1 marks the stream as closed for the poll loop and makes a second call harmless.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ProcessResult runTovren(const std::vector<std::string>& args, const std::string& input,
                        const std::vector<std::pair<std::string, std::string>>& env, int timeoutMs,
                        const std::function<bool(const ProcessResult&)>& interruptWhen,
                        const std::function<bool(const ProcessResult&)>& killWhen) {
    const std::string binary = std::string(TOVREN_BINARY_DIR) + "/bin/tovren";
    std::vector<std::string> argStore{binary};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken once argStore is complete, because a later insertion could move the
    // strings they point into.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // The "=" makes the whole name match: an override of HOME leaves an inherited HOMEPATH=...
        // alone.
        for (const auto& [k, v] : env) replaced |= entry.starts_with(k + "=");
        if (!replaced) envStore.push_back(entry);
    }
    for (const auto& [k, v] : env) envStore.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    if (::pipe(in) || ::pipe(out) || ::pipe(err)) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    // The child drops its six original ends once they are duplicated; a leftover in[1] would keep
    // its own stdin from reaching end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, binary.c_str(), &fa, nullptr, argv.data(), envp.data());
    // The parent then closes the child's ends as well: with a write end still open here, reading
    // out or err would never reach end of file.
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) throw std::runtime_error("cannot start " + binary + ": " + std::strerror(rc));

    ProcessResult result;
    int inFd = in[1], outFd = out[0], errFd = err[0];
    ::signal(SIGPIPE, SIG_IGN);  // the child may quit before reading all its input
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    if (input.empty()) closeFd(inFd);
    const auto start = std::chrono::steady_clock::now();
    bool signalled = false, killed = false;
    while (outFd >= 0 || errFd >= 0) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > timeoutMs) {
            ::kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        pollfd fds[3];
        int n = 0;
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        // The 50 ms cap brings the loop back to the time check even when the child is silent.
        if (::poll(fds, static_cast<nfds_t>(n), 50) < 0) continue;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                const ssize_t w = ::write(inFd, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                // A write may take part of the input, so the next one starts at written. Closing
                // after the last byte, or on an error, ends the child's input.
                if (w < 0 || written == input.size()) closeFd(inFd);
                continue;
            }
            char buf[4096];
            const ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
            if (r <= 0) {
                if (fds[i].fd == outFd) closeFd(outFd);
                else closeFd(errFd);
                continue;
            }
            (fds[i].fd == outFd ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
            // The flags limit each signal to one sending, though the predicate may hold for all
            // later chunks.
            if (interruptWhen && !signalled && interruptWhen(result)) {
                ::kill(pid, SIGINT);
                signalled = true;
            }
            if (killWhen && !killed && killWhen(result)) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
        }
    }
    closeFd(inFd);
    closeFd(outFd);
    closeFd(errFd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by SIGKILL (9) reports 128 + 9 = 137, also after a timeout.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// "a\n\nb\n" gives "a", "", "b": inner empty lines stay, the final newline adds none, and empty
// text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return out;
}

}  // namespace e2e
