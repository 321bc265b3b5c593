#pragma once
// Every component type the game is built from — engine, vehicle package and game — registered once
// in the process-wide registry, as the program does at start-up. Game test fixtures call this first.
#include "engine/content/registry.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/register.h"
#include "vehicle/vehicle.h"

namespace gametest {

inline void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry& r = engine::registry();
    engine::physics::registerComponents(r);
    engine::ui::registerComponents(r);
    engine::render::registerComponents(r);
    vehicle::registerComponents(r);
    game::registerComponents(r);
}

}  // namespace gametest
