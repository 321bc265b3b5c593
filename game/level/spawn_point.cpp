#include "game/level/spawn_point.h"
