#include "game/ads/encrypt_bytes.h"

namespace game {

EncryptBytes::EncryptBytes(std::optional<std::vector<std::uint8_t>> encryptVal, std::optional<std::string> rawVal)
    : mEncryptVal(std::move(encryptVal)), mRawVal(std::move(rawVal)) {}

const std::string& EncryptBytes::RawValue() {
    // An empty cache counts as not yet decoded, so a value that decodes to "" is decoded each time.
    if (!mRawVal || mRawVal->empty()) mRawVal = Decode(mEncryptVal);
    return *mRawVal;
}

std::string EncryptBytes::Decode(const std::optional<std::vector<std::uint8_t>>& buf) {
    if (!buf || buf->empty()) return {};
    std::string out;
    out.reserve(buf->size() * 2);
    for (const std::uint8_t b : *buf) {
        // Each byte is one character code 0..255 (taken unsigned); written out as UTF-8.
        const auto code = static_cast<unsigned>(b ^ kScrambleKey);
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

}  // namespace game
