#include "game/services/const_string_conf.h"

#include <cstdint>
#include <iterator>

namespace game {

namespace {
// The sample, each character XOR EncryptBytes::kScrambleKey.
constexpr std::uint8_t kSample[6] = {
    0x31, 0x2C, 0x6A, 0x28, 0x6E, 0x34,
};
}  // namespace

ConstStringConf* ConstStringConf::_Instance = nullptr;

ConstStringConf& ConstStringConf::Instance() {
    if (!_Instance) _Instance = new ConstStringConf();  // lives until the process ends, by design
    return *_Instance;
}

ConstStringConf::ConstStringConf()
    : sample(std::vector<std::uint8_t>(std::begin(kSample), std::end(kSample)), std::nullopt) {}

}  // namespace game
