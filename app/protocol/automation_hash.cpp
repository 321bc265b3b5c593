// The `hash` command: the state hash of the whole game, or of one object's subtree with "path".
// What goes into it is written down in app/state_hash.h.
#include "app/protocol/automation_command.h"
#include "app/protocol/state_hash.h"
#include "engine/core/engine.h"
#include "engine/store/settings.h"

namespace app::automation {

namespace {

void hash(Context& ctx, const Request& r, Json& reply) {
    StateHasher hasher;
    if (r.has("path")) {
        const engine::SceneObject& o = ctx.object(r);
        reply["path"] = o.path();
        reply["hash"] = hashText(hasher.subtree(o));
        return;
    }
    reply["hash"] = hashText(hasher.hash(ctx.engine, engine::trySettings()));
    reply["frame"] = ctx.engine.clock().frameCount;
    // The pieces, so a client comparing two runs can say where they part.
    Json parts = Json::array();
    for (const StatePart& p : hasher.parts()) parts.push_back(Json{{"name", p.name}, {"hash", hashText(p.hash)}});
    reply["parts"] = std::move(parts);
}

constexpr Command kHashCommands[] = {{"hash", hash, "path"}};

}  // namespace

std::span<const Command> hashCommands() { return kHashCommands; }

}  // namespace app::automation
