// The web build draws only into the page's canvas: there is no offscreen context to start.
#include "engine/render/offscreen.h"

namespace engine::render {

std::unique_ptr<Offscreen> Offscreen::open(int, int, std::string* error) {
    if (error) *error = "render: no offscreen drawing in the web build; the page's canvas is the window";
    return nullptr;
}

Offscreen::~Offscreen() = default;

void Offscreen::present(unsigned, glm::ivec2) {}

}  // namespace engine::render
