// Component fields through the content registry: `get` and `set`, and the reads behind the text
// and field conditions of `until`. Values travel in the scene-file form (Euler degrees, references
// as {"object": path}).
#include "app/automation_command.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"

namespace app::automation {

namespace {

engine::Component& componentAt(Context& ctx, const Request& r, const std::string& path, const std::string& type) {
    engine::SceneObject* o = ctx.engine.world().findPath(path);
    if (!o) r.fail("no object at '" + path + "'");
    engine::Component* c = engine::content::findComponent(*o, type);
    if (!c) r.fail("'" + path + "' has no component '" + type + "'");
    return *c;
}

void get(Context& ctx, const Request& r, Json& reply) {
    reply["value"] = readField(ctx, r, r.string("path"), r.string("component"), r.string("field"));
}

void set(Context& ctx, const Request& r, Json& reply) {
    const std::string path = r.string("path"), type = r.string("component"), field = r.string("field");
    const Json& value = r.required("value");
    engine::Component& c = componentAt(ctx, r, path, type);
    std::string error;
    if (!engine::content::setField(c, field, value.dump(), error)) r.fail(path + " " + type + "." + field + ": " + error);
    reply["value"] = readField(ctx, r, path, type, field);
}

constexpr Command kCommands[] = {{"get", get}, {"set", set}};

}  // namespace

std::span<const Command> fieldCommands() { return kCommands; }

Json readField(Context& ctx, const Request& r, const std::string& path, const std::string& component,
               const std::string& field) {
    const engine::Component& c = componentAt(ctx, r, path, component);
    std::string json, error;
    if (!engine::content::getField(c, field, json, error)) r.fail(path + " " + component + "." + field + ": " + error);
    return Json::parse(json);
}

}  // namespace app::automation
