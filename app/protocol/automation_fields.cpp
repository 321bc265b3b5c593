// Component fields through the content registry: `get` and `set`, and the reads behind the text
// and field conditions of `until`. Values travel in the scene-file form (Euler degrees, references
// as {"object": path}). An object's transform is not a component, but scripts need it most of all,
// so "Transform" answers as if it were one: local position, rotation and scale as the scene file
// writes them, and the derived world values.
#include "app/protocol/automation_command.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/quote.h"

namespace app::automation {

namespace {

// Both readField and set compare against this name before any component lookup, so a request for
// "Transform" never reaches the content registry.
constexpr const char* kTransform = "Transform";

Json vec(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }

// Never returns without an object: a path that finds nothing ends the command through r.fail, so
// callers use the reference unchecked.
engine::SceneObject& objectAt(Context& ctx, const Request& r, const std::string& path) {
    engine::SceneObject* o = ctx.engine.world().findPath(path);
    if (!o) r.fail("no object at " + engine::quote(path));
    return *o;
}

// The plain names read local values and the "world" names read derived ones. Angles are computed
// from the stored rotation, so they can differ from the ones sent: 370 degrees describes the same
// turn as 10.
Json readTransform(const Request& r, const engine::Transform& t, const std::string& path, const std::string& field) {
    if (field == "position") return vec(t.localPosition());
    if (field == "rotation") return vec(engine::toEulerDegrees(t.localRotation()));
    if (field == "scale") return vec(t.localScale());
    if (field == "worldPosition") return vec(t.position());
    if (field == "worldRotation") return vec(engine::toEulerDegrees(t.rotation()));
    if (field == "forward") return vec(t.forward());
    r.fail(path + " Transform." + field +
           ": no such field (position, rotation, scale, worldPosition, worldRotation, forward)");
}

// The value is checked before the field name, so an unknown field with a malformed value reports
// the value. "forward" can be read but has no branch here and is refused.
void writeTransform(const Request& r, engine::Transform& t, const std::string& path, const std::string& field,
                    const Json& value) {
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number())
        r.fail(path + " Transform." + field + ": expected an array of three numbers");
    glm::vec3 v{0.f};
    // All three numbers are converted before any setter runs, so a bad third element leaves the
    // transform untouched. The index goes into the message, as in "rotation[2]".
    for (int i = 0; i < 3; ++i)
        v[i] = toFloat(r, value[static_cast<std::size_t>(i)], path + " Transform." + field + "[" + std::to_string(i) + "]");
    if (field == "position") t.setLocalPosition(v);
    else if (field == "rotation") t.setLocalEulerAngles(v);
    else if (field == "scale") t.setLocalScale(v);
    else if (field == "worldPosition") t.setPosition(v);
    else if (field == "worldRotation") t.setRotation(engine::eulerDegrees(v));
    else r.fail(path + " Transform." + field + ": not settable (position, rotation, scale, worldPosition, worldRotation)");
}

// Reports a missing object and a missing component as separate errors, so a client can tell a
// wrong path from a wrong type.
engine::Component& componentAt(Context& ctx, const Request& r, const std::string& path, const std::string& type) {
    engine::SceneObject* o = &objectAt(ctx, r, path);
    engine::Component* c = engine::content::findComponent(*o, type);
    if (!c) r.fail(engine::quote(path) + " has no component " + engine::quote(type));
    return *c;
}

void get(Context& ctx, const Request& r, Json& reply) {
    reply["value"] = readField(ctx, r, r.string("path"), r.string("component"), r.string("field"));
}

// After a successful write the field is read back through readField, so the reply carries what the
// object holds now, which need not be the value that was sent.
void set(Context& ctx, const Request& r, Json& reply) {
    const std::string path = r.string("path"), type = r.string("component"), field = r.string("field");
    const Json& value = r.required("value");
    if (type == kTransform) {
        writeTransform(r, objectAt(ctx, r, path).transform(), path, field, value);
        reply["value"] = readField(ctx, r, path, type, field);
        return;
    }
    // The registry takes the value as JSON text, hence the dump. When it refuses, its own error
    // text is passed on behind the path, type and field.
    engine::Component& c = componentAt(ctx, r, path, type);
    std::string error;
    if (!engine::content::setField(c, field, value.dump(), error)) r.fail(path + " " + type + "." + field + ": " + error);
    reply["value"] = readField(ctx, r, path, type, field);
}

// The third entry names the arguments each command takes, separated by spaces.
constexpr Command kFieldCommands[] = {{"get", get, "path component field"}, {"set", set, "path component field value"}};

}  // namespace

std::span<const Command> fieldCommands() { return kFieldCommands; }

// Shared by get, by the reply of set and by the field condition of `until`, so all three see a
// value in the same form. It fails rather than returning null when the object, component or field
// cannot be read.
Json readField(Context& ctx, const Request& r, const std::string& path, const std::string& component,
               const std::string& field) {
    if (component == kTransform) return readTransform(r, objectAt(ctx, r, path).transform(), path, field);
    const engine::Component& c = componentAt(ctx, r, path, component);
    std::string json, error;
    // getField hands back JSON text, which is parsed so that the reply nests a real value and not
    // a string holding JSON.
    if (!engine::content::getField(c, field, json, error)) r.fail(path + " " + component + "." + field + ": " + error);
    return Json::parse(json);
}

}  // namespace app::automation
