#include "game/catalogue/progress_keys.h"
