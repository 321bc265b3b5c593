#pragma once
// Everything of the renderer the app and game use, in one include.
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picking.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace engine {
class ComponentRegistry;
}

namespace engine::render {
/// Registers MeshRenderer, Camera and Light with their scene-file fields.
void registerComponents(ComponentRegistry& registry);
}  // namespace engine::render
