#include "app/replay/game_run.h"

#include "engine/core/host.h"
#include "engine/os/data_folders.h"

namespace app {

std::filesystem::path defaultContentFolder() {
    // Asked before any game runs (a replay checks its content first): a host of its own answers.
    engine::Host host;
    engine::os::setContentFolder(host, TOVREN_CONTENT_DIR);
    return engine::os::contentFolder(host);
}

}  // namespace app
