#pragma once
// CVMD5: MD5 digests (OpenSSL) as 32 lowercase hex digits, of bytes or of text, and a salted digest
// of a text. Text is UTF-16, the way the game's texts are kept; it is digested as its UTF-8 bytes
// (no byte-order mark), an unpaired surrogate counting as U+FFFD.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace game {

class CVMD5 {
public:
    CVMD5() = delete;

    /// MD5 of the text's UTF-8 bytes.
    [[nodiscard]] static std::string MD5Sum(std::u16string_view strToEncrypt);
    /// MD5 of the bytes. Throws std::runtime_error where the crypto library has no MD5 (a FIPS-only
    /// build), rather than answering a digest that is not one.
    [[nodiscard]] static std::string MD5Sum(std::span<const std::uint8_t> bytes);
    /// MD5Sum(str + str reversed by code unit + a fixed 10-character salt); nullopt for no text.
    [[nodiscard]] static std::optional<std::string> MD5Encode(std::optional<std::u16string_view> str);

    /// The UTF-8 bytes of a UTF-16 text, unpaired surrogates as U+FFFD (EF BF BD).
    [[nodiscard]] static std::string toUtf8(std::u16string_view text);

private:
    /// The text with its 16-bit code units in reverse order (a surrogate pair's two halves too).
    static std::u16string Reverse(std::u16string_view text);
};

}  // namespace game
