#include "game/legacy/raise_volume.h"

namespace game {

bool raiseVolume::isUp = false;

}  // namespace game
