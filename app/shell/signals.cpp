#include "app/shell/signals.h"

#include <signal.h>

namespace app {

namespace {
volatile sig_atomic_t g_signalled = 0;

extern "C" void onQuitSignal(int) { g_signalled = 1; }
}  // namespace

void installQuitSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking read of stdin returns, so the automation loop sees the request.
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool quitSignalled() { return g_signalled != 0; }

}  // namespace app
