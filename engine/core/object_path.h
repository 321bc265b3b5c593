#pragma once
// Object paths, "/Canvas/PausePanel" or "/Row[2]/Label": the scene's and automation's way to name
// an object. A segment is a name, optionally with the index of that name among its siblings.
#include <cstddef>
#include <string_view>

namespace engine {

/// Splits one segment, "name" or "name[i]" (i counts same-named siblings from 0). False for an
/// empty name, a malformed or empty index, or one of more than nine digits.
bool parsePathSegment(std::string_view segment, std::string_view& name, std::size_t& index);

}  // namespace engine
