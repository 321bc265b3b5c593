#pragma once
// Ctrl-C and SIGTERM ask the game to quit instead of killing it, so the frame in progress finishes,
// destroy hooks run and the settings store closes.

namespace app {

/// Installs the SIGINT and SIGTERM handlers (once; later calls do nothing).
void installQuitSignals();
/// True once SIGINT or SIGTERM has arrived. Cheap: one atomic read.
[[nodiscard]] bool quitSignalled();

}  // namespace app
