#pragma once
// Quoting outside input (a file's keys and names, an automation path) inside a message: the message
// stays one line and shows every byte that was given, so a newline or a NUL can neither split it nor
// cut it short.
#include <string>
#include <string_view>

namespace engine {

/// `text` with each control character (below 0x20, and 0x7f) written as an escape: \n, \r, \t, or
/// \u00XX. Everything else, UTF-8 included, is kept as it is. O(length).
[[nodiscard]] std::string escapeControl(std::string_view text);
/// `text` escaped and in single quotes: 'Hauler\u0000x'.
[[nodiscard]] std::string quote(std::string_view text);

}  // namespace engine
