/*
 * Turns text or bytes into lowercase hex MD5 digests. UTF-16 text is first re-encoded as UTF-8,
 * then handed to the byte overload, which does the hashing. The salted form builds its longer text
 * in UTF-16 and takes the same path.
 */
#include "game/services/cvmd5.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <openssl/evp.h>

namespace game {

namespace {

// After the reversed copy; ten characters.
constexpr std::u16string_view kSalt = u"Tv#4cargoQ";
// The salt is part of every MD5Encode result, so changing it changes all of them.
static_assert(kSalt.size() == 10);

// Writes one code point as 1 to 4 bytes: the lead byte carries the length mark and top bits, each
// following byte six more bits. U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string CVMD5::toUtf8(std::u16string_view text) {
    std::string out;
    // Enough for any input: a lone unit takes at most 3 bytes, and a surrogate pair takes 4 for
    // its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            // Each half supplies ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // extra ++i skips the low half just used.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::string CVMD5::MD5Sum(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 || length != 16)
        throw std::runtime_error("CVMD5: the crypto library offers no MD5 here");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first, so byte 0x0A is written "0a".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    if (hex.size() < 32) hex.insert(0, 32 - hex.size(), '0');
    return hex;
}

std::string CVMD5::MD5Sum(std::u16string_view strToEncrypt) {
    const std::string utf8 = toUtf8(strToEncrypt);
    return MD5Sum(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
}

// Works on code units, so a surrogate pair comes out low half first. MD5Encode relies on exactly
// this order, and toUtf8 then turns halves left unpaired into U+FFFD.
std::u16string CVMD5::Reverse(std::u16string_view text) {
    std::u16string r(text);
    std::reverse(r.begin(), r.end());
    return r;
}

std::optional<std::string> CVMD5::MD5Encode(std::optional<std::u16string_view> str) {
    if (!str) return std::nullopt;
    // "ab" becomes "abba" followed by the salt. Empty text is still digested, as the salt alone;
    // only nullopt gives no digest.
    std::u16string salted(*str);
    salted += Reverse(*str);
    salted += kSalt;
    return MD5Sum(salted);
}

}  // namespace game
