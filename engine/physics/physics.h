#pragma once
// Everything of physics that game code uses, in one include.
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
