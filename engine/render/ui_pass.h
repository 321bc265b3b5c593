#pragma once
// Draws the UI canvases and the immediate-mode Gui record with Dear ImGui draw lists, text in
// DejaVu Sans. Internal to engine/render.
#include <string>

#include <glm/glm.hpp>

#include "engine/render/textures.h"

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace engine {
class Gui;
}

namespace engine::render {

class UiPass {
public:
    /// Makes the ImGui context and font atlas; false with a message if its GL backend will not start.
    bool create(std::string* error);
    void destroy();
    /// Draws the canvases, then `gui`'s record (when given), into the bound framebuffer. Returns
    /// the triangles drawn.
    int draw(glm::vec2 screen, float deltaSeconds, const Gui* gui, TextureCache& textures);

private:
    ImGuiContext* context_ = nullptr;
    ImFont* fonts_[3] = {};
    bool backend_ = false;
};

}  // namespace engine::render
