/*
 * Reads a segment from its end: a closing ']' marks an index to split off, and anything else is
 * taken whole as the name with index 0.
 */
#include "engine/core/object_path.h"

namespace engine {

bool parsePathSegment(std::string_view segment, std::string_view& name, std::size_t& index) {
    index = 0;
    name = segment;
    if (!segment.empty() && segment.back() == ']') {
        // The last '[' counts, so "a[1][2]" gives the name "a[1]" and index 2.
        const auto open = segment.rfind('[');
        if (open == std::string_view::npos) return false;
        const std::string_view digits = segment.substr(open + 1, segment.size() - open - 2);
        if (digits.empty() || digits.size() > 9) return false;  // more could wrap around
        std::size_t v = 0;
        for (char ch : digits) {
            if (ch < '0' || ch > '9') return false;
            v = v * 10 + static_cast<std::size_t>(ch - '0');
        }
        index = v;
        name = segment.substr(0, open);
    }
    return !name.empty();
}

}  // namespace engine
