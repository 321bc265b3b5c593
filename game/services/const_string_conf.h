#pragma once
// ConstStringConf: the SDK layer's holder for scrambled constant strings (see EncryptBytes); so far
// one sample value. One instance per engine's run, made on first use.
#include "game/ads/encrypt_bytes.h"

namespace game {

class ConstStringConf {
public:
    static ConstStringConf& Instance();

    EncryptBytes sample;  ///< 6 characters

private:
    ConstStringConf();
};

}  // namespace game
