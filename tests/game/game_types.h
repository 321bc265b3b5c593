#pragma once
// Every component type the game is built from — engine, vehicle package and game — registered into
// the fixture's engine, as the program does once it has made its engine. Game test fixtures call
// this first.
#include "engine/content/registry.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/register.h"
#include "vehicle/vehicle.h"

namespace gametest {

inline void registerAllTypes(engine::Engine& e) {
    engine::ComponentRegistry& r = engine::registry(e);
    engine::physics::registerComponents(r);
    engine::ui::registerComponents(r);
    engine::render::registerComponents(r);
    vehicle::registerComponents(r);
    game::registerComponents(r);
}

}  // namespace gametest
