#include "game/catalogue/vehicle_table.h"
