#include "engine/core/user_files.h"

namespace engine {

void userFilesWritten() {}

}  // namespace engine
