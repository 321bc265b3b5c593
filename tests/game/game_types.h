#pragma once
// Every component type the game is built from — engine, vehicle package and game — registered into
// the fixture's engine, as the program does once it has made its engine. Game test fixtures call
// this first.
#include "engine/content/registry.h"
#include "game/register.h"

namespace gametest {

inline void registerAllTypes(engine::Engine& e) {
    game::registerAllComponents(engine::registry(e));
}

}  // namespace gametest
