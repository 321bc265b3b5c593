#include "engine/core/user_files.h"

#include <emscripten/emscripten.h>

namespace engine {

// The page (tools/web/shell.html) owns the copy to IndexedDB: it queues a sync behind one in flight.
void userFilesWritten() {
    EM_ASM({
        if (Module.tovrenUserFilesWritten) Module.tovrenUserFilesWritten();
    });
}

}  // namespace engine
