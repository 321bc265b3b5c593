#include "game/ads/encrypt_bytes.h"

namespace game {

EncryptBytes::EncryptBytes(std::optional<std::vector<std::uint8_t>> encryptVal, std::optional<std::string> rawVal)
    : mEncryptVal(std::move(encryptVal)), mRawVal(std::move(rawVal)) {}

const std::string& EncryptBytes::RawValue() {
    if (!mRawVal || mRawVal->empty()) mRawVal = Decode(mEncryptVal);
    return *mRawVal;
}

std::string EncryptBytes::Decode(const std::optional<std::vector<std::uint8_t>>&) { return {}; }

}  // namespace game
