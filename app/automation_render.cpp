// The `screenshot` command: the last finished frame as a PNG file.
#include "app/automation_command.h"
#include "engine/render/renderer.h"

namespace app::automation {

namespace {

void screenshot(Context&, const Request& r, Json& reply) {
    const std::string file = r.string("file");
    int width = 0, height = 0;
    std::string error;
    if (!engine::render::screenshot(file, &width, &height, &error)) throw CommandError(error);
    reply["file"] = file;
    reply["width"] = width;
    reply["height"] = height;
}

constexpr Command kCommands[] = {{"screenshot", screenshot}};

}  // namespace

std::span<const Command> renderCommands() { return kCommands; }

}  // namespace app::automation
