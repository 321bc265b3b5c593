// The conditions `until` waits for: an object active or gone, a text or a field equal to a value,
// a scene loaded.
#include <cmath>

#include "app/protocol/automation_command.h"
#include "engine/core/engine.h"

namespace app::automation {

namespace {

// A new kind needs a branch in both checkCondition and conditionHolds: the first treats an
// unlisted kind as a plain string, the second falls through to reading "field".
constexpr const char* kKinds[] = {"active", "gone", "text", "field", "scene"};

// Goes through all of kKinds rather than stopping at the first match, so {"active": "a", "gone":
// "b"} is refused instead of silently testing one of them. Keys outside the list are ignored here.
const char* kindOf(const Request& r, const Json& c) {
    if (!c.is_object()) r.fail("the condition must be an object, got " + c.dump());
    const char* found = nullptr;
    for (const char* k : kKinds) {
        if (!c.contains(k)) continue;
        if (found) r.fail(std::string("give one condition, not both \"") + found + "\" and \"" + k + "\"");
        found = k;
    }
    if (!found)
        r.fail("needs a condition: {\"active\": path}, {\"gone\": path}, {\"text\": path, \"equals\": s}, "
               "{\"field\": {\"path\", \"component\", \"field\"}, \"equals\": v} or {\"scene\": name}");
    return found;
}

std::string stringIn(const Request& r, const Json& c, const char* key, const char* where) {
    auto it = c.find(key);
    if (it == c.end() || !it->is_string())
        r.fail(std::string(where) + " needs \"" + key + "\" as a string" + (it == c.end() ? "" : ", got " + it->dump()));
    return it->get<std::string>();
}

/// Numbers compare with a little slack: a float field holding 0.1 reads back as 0.10000000149.
bool sameValue(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        // The slack is absolute up to magnitude 1 and relative above it: 0.1 may be off by
        // 0.000001, 2000 by 0.002. Without the floor of 1.0, a value near zero would have to match
        // almost exactly.
        return std::fabs(x - y) <= 1e-6 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of a in b is enough to show that both have the same
        // keys.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !sameValue(it.value(), b[it.key()])) return false;
        return true;
    }
    // Reached by strings, booleans, null and mixed types, which must match exactly: the string "1"
    // does not equal the number 1.
    return a == b;
}

}  // namespace

// Checks only the shape of the condition and never looks at the scene. It has to pass before
// conditionHolds runs, because that function indexes the keys and converts them to strings without
// checking again.
void checkCondition(const Request& r, const Json& c) {
    const std::string kind = kindOf(r, c);
    if (kind == "field") {
        const Json& f = c["field"];
        if (!f.is_object()) r.fail("\"field\" must be {\"path\", \"component\", \"field\"}, got " + f.dump());
        for (const char* k : {"path", "component", "field"}) (void)stringIn(r, f, k, "\"field\"");
        if (!c.contains("equals")) r.fail("a field condition needs \"equals\"");
    } else if (kind == "text") {
        (void)stringIn(r, c, "text", "a text condition");
        (void)stringIn(r, c, "equals", "a text condition");
    } else {
        (void)stringIn(r, c, kind.c_str(), ("an \"" + kind + "\" condition").c_str());
    }
}

// Tests the condition once against the current state and runs no frame itself. A missing object
// gives false, so the caller can keep waiting, but an object that exists without the wanted Text,
// component or field fails the request.
bool conditionHolds(Context& ctx, const Request& r, const Json& c) {
    const std::string kind = kindOf(r, c);
    const engine::World& world = ctx.engine.world();
    if (kind == "active") {
        const engine::SceneObject* o = world.findPath(c["active"].get<std::string>());
        return o && o->activeInHierarchy();
    }
    if (kind == "gone") return world.findPath(c["gone"].get<std::string>()) == nullptr;
    // The name alone is not enough: when the active scene is being loaded again, it already
    // matches while the load is still pending.
    if (kind == "scene")
        return ctx.engine.scenes().activeName() == c["scene"].get<std::string>() && !ctx.engine.scenes().loadPending();
    if (kind == "text") {
        const std::string path = c["text"].get<std::string>();
        if (!world.findPath(path)) return false;  // the text may not exist yet
        return textAt(ctx, r, path) == c["equals"].get<std::string>();
    }
    const Json& f = c["field"];
    const std::string path = f["path"].get<std::string>();
    if (!world.findPath(path)) return false;
    return sameValue(readField(ctx, r, path, f["component"].get<std::string>(), f["field"].get<std::string>()),
                     c["equals"]);
}

}  // namespace app::automation
