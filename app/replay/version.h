#pragma once

namespace app {
/// The game's version, as `tovren --help` prints it.
const char* version();
}  // namespace app
