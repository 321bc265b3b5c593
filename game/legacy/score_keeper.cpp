#include "game/legacy/score_keeper.h"

namespace game {

int scoreKeeper::smallCrateNumber = 0;
int scoreKeeper::largeCrateNumber = 0;

}  // namespace game
