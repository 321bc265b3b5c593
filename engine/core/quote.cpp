/*
 * Copies text byte by byte and swaps control bytes for visible escapes, which quote then wraps in
 * single quotes.
 */
#include "engine/core/quote.h"

namespace engine {

std::string escapeControl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, UTF-8 bytes would be negative and fall below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f) {
            out += ch;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xf];
            }
        }
    }
    return out;
}

std::string quote(std::string_view text) { return "'" + escapeControl(text) + "'"; }

}  // namespace engine
