// Automation commands of the UI: tap a button as a pointer would, read a text.
#include "app/protocol/automation_command.h"
#include "engine/core/engine.h"
#include "engine/core/quote.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace app::automation {

namespace {

void tap(Context& ctx, const Request& r, Json& reply) {
    std::string error;
    if (!engine::ui::tap(ctx.object(r), &error)) throw CommandError(error);
    // The click is delivered at the next frame's pointer events: run that frame so the reply sees it.
    reply["frames"] = ctx.step(1);
    ctx.addTime(reply);
}

void text(Context& ctx, const Request& r, Json& reply) { reply["text"] = textAt(ctx, r, r.string("path")); }

constexpr Command kUiCommands[] = {{"tap", tap, "path"}, {"text", text, "path"}};

}  // namespace

std::span<const Command> uiCommands() { return kUiCommands; }

std::string textAt(Context& ctx, const Request& r, const std::string& path) {
    engine::SceneObject* o = ctx.engine.world().findPath(path);
    if (!o) r.fail("no object at " + engine::quote(path));
    const auto* t = o->getComponent<engine::ui::Text>();
    if (!t) r.fail(engine::quote(path) + " has no Text");
    return t->text;
}

}  // namespace app::automation
