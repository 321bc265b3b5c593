// Automation commands that look at and change the live scene: tree, find, get, set; and the input
// a player would give: key, pointer.
#include "app/protocol/automation_command.h"
#include "engine/core/engine.h"
#include "engine/core/quote.h"
#include "engine/ui/rect_transform.h"

namespace app::automation {

namespace {

// Keeps the object's component order and lists a type once for each component of it.
Json componentNames(const engine::SceneObject& o) {
    Json names = Json::array();
    for (const auto& c : o.components()) names.push_back(c->typeName());
    return names;
}

// Recurses through the whole subtree with no depth limit, so the reply grows with the scene.
// "active" is the object's own flag: a child can say true while an inactive parent keeps it from
// being active in the hierarchy.
Json treeOf(const engine::SceneObject& o) {
    Json j = Json::object();
    j["name"] = o.name();
    j["active"] = o.activeSelf();
    j["tag"] = o.tag();
    j["components"] = componentNames(o);
    Json children = Json::array();
    for (std::size_t i = 0; i < o.childCount(); ++i) children.push_back(treeOf(*o.child(i)));
    j["children"] = std::move(children);
    return j;
}

// "objects" is an array in both cases, with one entry for a path and one per root without it, so
// clients read a single form. A path that finds nothing fails the command.
void tree(Context& ctx, const Request& r, Json& reply) {
    Json objects = Json::array();
    if (r.has("path")) {
        objects.push_back(treeOf(ctx.object(r)));
    } else {
        for (const auto& root : ctx.engine.world().roots()) objects.push_back(treeOf(*root));
    }
    reply["objects"] = std::move(objects);
}

// Unlike tree, a missing object is an answer and not an error: the reply then holds only "exists":
// false, and the other keys are absent.
void find(Context& ctx, const Request& r, Json& reply) {
    const std::string path = r.string("path");
    const engine::SceneObject* o = ctx.engine.world().findPath(path);
    reply["exists"] = o != nullptr;
    if (!o) return;
    reply["path"] = o->path();
    reply["active"] = o->activeSelf();
    reply["activeInHierarchy"] = o->activeInHierarchy();
    reply["tag"] = o->tag();
    reply["components"] = componentNames(*o);
    // A count here, whereas tree puts the child objects themselves under the same key.
    reply["children"] = o->childCount();
    reply["destroyPending"] = o->destroyPending();
    // A UI object says where it is on the screen, so a client can press it as a finger would.
    if (const auto* rt = o->getComponent<engine::ui::RectTransform>(); rt && engine::ui::canvasOf(*o)) {
        // Given as x, y, width, height. Objects without a RectTransform or outside a canvas get no
        // "rect" key at all.
        const engine::ui::Rect box = rt->screenRect();
        reply["rect"] = Json::array({box.x, box.y, box.width, box.height});
    }
}

// Only queues the input and runs no frame, so the client has to step before it can see an effect.
// "press" leaves the key down until a release is queued.
void key(Context& ctx, const Request& r, Json& reply) {
    const std::string name = r.string("name");
    const auto k = engine::keyFromName(name);
    if (!k) r.fail("unknown key " + engine::quote(name) + " (keys: up, down, left, right, w, a, s, d, space, escape, return, ...)");
    const std::string action = r.optString("action").value_or("tap");
    // Queued now, seen by the game at the next frame's platform messages.
    if (action == "press") {
        ctx.engine.input().queueKey(*k, true);
    } else if (action == "release") {
        ctx.engine.input().queueKey(*k, false);
    } else if (action == "tap") {
        // The order matters: the release has to follow the press, or the key would end up held.
        ctx.engine.input().queueKey(*k, true);
        ctx.engine.input().queueKey(*k, false);
    } else {
        r.fail("\"action\" must be \"press\", \"release\" or \"tap\", got " + engine::quote(action));
    }
    reply["key"] = engine::keyName(*k);
    reply["action"] = action;
}

void pointer(Context& ctx, const Request& r, Json& reply) {
    // Both coordinates are required for every action, "up" included, and are checked before
    // anything is queued.
    const glm::vec2 at{r.floatNumber("x"), r.floatNumber("y")};
    const std::string action = r.optString("action").value_or("move");
    if (action == "move") {
        // nullopt moves the pointer without touching its button; below, true presses it and false
        // lets it go.
        ctx.engine.input().queuePointer(at, std::nullopt);
    } else if (action == "down" || action == "up") {
        ctx.engine.input().queuePointer(at, action == "down");
    } else {
        r.fail("\"action\" must be \"down\", \"up\" or \"move\", got " + engine::quote(action));
    }
    reply["x"] = at.x;
    reply["y"] = at.y;
    reply["action"] = action;
}

constexpr Command kWorldCommands[] = {
    {"tree", tree, "path"},
    {"find", find, "path"},
    {"key", key, "name action"},
    {"pointer", pointer, "x y action"},
};

}  // namespace

// The span refers to an array with static storage, so callers may keep it.
std::span<const Command> worldCommands() { return kWorldCommands; }

}  // namespace app::automation
