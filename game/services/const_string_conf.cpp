#include "game/services/const_string_conf.h"

namespace game {

ConstStringConf* ConstStringConf::_Instance = nullptr;

ConstStringConf& ConstStringConf::Instance() {
    if (!_Instance) _Instance = new ConstStringConf();
    return *_Instance;
}
ConstStringConf::ConstStringConf() = default;

}  // namespace game
