#include "game/services/const_string_conf.h"

#include <cstdint>
#include <iterator>
#include <memory>

#include "game/game_state.h"

namespace game {

namespace {
// The sample, each character XOR EncryptBytes::kScrambleKey.
constexpr std::uint8_t kSample[6] = {
    0x31, 0x2C, 0x6A, 0x28, 0x6E, 0x34,
};
}  // namespace

ConstStringConf& ConstStringConf::Instance() {
    std::unique_ptr<ConstStringConf>& conf = gameState().constStrings;
    if (!conf) conf.reset(new ConstStringConf());  // the constructor is private: no make_unique
    return *conf;
}

ConstStringConf::ConstStringConf()
    : sample(std::vector<std::uint8_t>(std::begin(kSample), std::end(kSample)), std::nullopt) {}

}  // namespace game
