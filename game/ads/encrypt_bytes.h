#pragma once
// EncryptBytes: a text kept as scrambled bytes in memory and turned into plain text only when first
// asked for. Each byte is one character XOR a fixed key byte; decoding is its own inverse.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

class EncryptBytes {
public:
    /// Both fields null: RawValue() yields "".
    EncryptBytes() = default;
    /// Keeps both as given; `rawVal` is null (nullopt) for a value still to be decoded.
    EncryptBytes(std::optional<std::vector<std::uint8_t>> encryptVal, std::optional<std::string> rawVal);

    /// The plain text (UTF-8; every character's code is 0..255). Decoded and cached on the first
    /// read that finds no cached text; a value decoding to "" is decoded again on each read. Returns
    /// the cached string itself, so two reads give the same object.
    const std::string& RawValue();

    /// The scrambled bytes (nullopt when null).
    [[nodiscard]] const std::optional<std::vector<std::uint8_t>>& encryptVal() const { return mEncryptVal; }
    /// The cached plain text, nullopt until decoded.
    [[nodiscard]] const std::optional<std::string>& rawVal() const { return mRawVal; }

    /// The key byte every value is scrambled with.
    static constexpr std::uint8_t kScrambleKey = 0x5A;

private:
    static std::string Decode(const std::optional<std::vector<std::uint8_t>>& buf);

    std::optional<std::vector<std::uint8_t>> mEncryptVal;
    std::optional<std::string> mRawVal;
};

}  // namespace game
