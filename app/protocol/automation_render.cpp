// The `screenshot` command: the last finished frame as a PNG file.
#include "app/protocol/automation_command.h"
#include "engine/render/renderer.h"

namespace app::automation {

namespace {

void screenshot(Context& ctx, const Request& r, Json& reply) {
    const std::string file = r.string("file");
    // The file system would stop at the NUL and write somewhere other than the reply says.
    if (file.find('\0') != std::string::npos) r.fail("\"file\" must not contain a NUL character");
    ctx.beforeCapture();
    int width = 0, height = 0;
    std::string error;
    if (!engine::render::screenshot(file, &width, &height, &error)) throw CommandError(error);
    reply["file"] = file;
    reply["width"] = width;
    reply["height"] = height;
}

constexpr Command kRenderCommands[] = {{"screenshot", screenshot, "file"}};

}  // namespace

std::span<const Command> renderCommands() { return kRenderCommands; }

}  // namespace app::automation
