#pragma once
// SpawnPoint: marks a start-point object in a level scene. Nothing reads it at run time; the level
// setup takes its start points from LevelManager::spawnPoints.
#include "engine/core/component.h"

namespace game {

class SpawnPoint : public engine::Component {
public:
    int id = 0;
};

}  // namespace game
