/*
 * Converts JSON values to typed fields and back, for plain values, number arrays, registered
 * structs and enums, and references. Readers check shape and range, report a fault through
 * LoadContext::fail and pass its false upwards, so the first fault ends the read. Nested values
 * are bracketed by enter() and leave(), which gives messages their location. Structs and enums are
 * described by the registry, and a struct's bindings call back into codecs for its members. Object
 * and component references are only queued on the context, so their targets stay empty until it
 * resolves them.
 */
#include "engine/content/field_codec.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/content/registry.h"
#include "engine/core/quote.h"
#include "engine/core/transform.h"

namespace engine::content {

namespace {

std::string found(const Value& v) { return std::string(", found ") + v.describe(); }

std::string joinNames(const std::vector<FieldBinding>& fields) {
    std::string s;
    for (const auto& f : fields) s += (s.empty() ? "" : ", ") + f.name;
    return s.empty() ? std::string("no fields") : s;
}

}  // namespace

bool readBool(const Value& v, bool& out, LoadContext& ctx) {
    if (!v.isBool()) return ctx.fail("expected a boolean" + found(v));
    out = v.asBool();
    return true;
}

// Both bounds are inclusive. A std::uint8_t field passes 0 and 255, so 255 is stored and 256 is
// refused. `out` is left alone on failure.
bool readInt(const Value& v, std::int64_t& out, std::int64_t min, std::int64_t max, LoadContext& ctx) {
    if (!v.isInteger()) return ctx.fail("expected an integer" + found(v));
    const std::int64_t i = v.asInt();
    if (i < min || i > max)
        return ctx.fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max) +
                        ", found " + std::to_string(i));
    out = i;
    return true;
}

bool readNumber(const Value& v, double& out, LoadContext& ctx) {
    if (!v.isNumber()) return ctx.fail("expected a number" + found(v));
    out = v.asNumber();
    return true;
}

bool readFloat(const Value& v, float& out, LoadContext& ctx) {
    double d = 0;
    if (!readNumber(v, d, ctx)) return false;
    // Compared while still a double, because narrowing first would lose the value the message
    // shows: 4e38 is over the float maximum of about 3.40282e38 and is reported as 4e+38.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", d);
        return ctx.fail(std::string("expected a number from -3.4e38 to 3.4e38 (a float), found ") + shown);
    }
    out = static_cast<float>(d);
    return true;
}

bool readString(const Value& v, std::string& out, LoadContext& ctx) {
    if (!v.isString()) return ctx.fail("expected a string" + found(v));
    out = v.asString();
    return true;
}

namespace {

/// A number a float holds, as readFloat takes it; false for anything readFloat refuses.
bool plainFloat(const Value& v, float& out) {
    double d = 0;
    if (!v.number(d)) return false;
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace

// Accepts from minN to n elements and writes only those given, so the caller must preset any
// optional tail. Elements are stored as they are read: a fault at index 2 leaves indices 0 and 1
// already overwritten.
bool readFloats(const Value& v, float* out, std::size_t n, std::size_t minN, LoadContext& ctx) {
    // Every position, rotation, scale and colour of a scene comes through here: the messages are
    // made only for a value that is refused.
    auto want = [&] { return minN == n ? std::to_string(n) : std::to_string(minN) + " or " + std::to_string(n); };
    if (!v.isArray()) return ctx.fail("expected an array of " + want() + " numbers" + found(v));
    const std::size_t size = v.size();
    if (size < minN || size > n)
        return ctx.fail("expected an array of " + want() + " numbers, found " + std::to_string(size));
    for (std::size_t i = 0; i < size; ++i) {
        const Value e = v.at(i);
        if (plainFloat(e, out[i])) continue;
        ctx.enter("[" + std::to_string(i) + "]");
        // Reads the refused element again, now with its index entered, to get readFloat's message.
        // The result is held so that leave() runs before returning and the location stays
        // balanced.
        const bool ok = readFloat(e, out[i], ctx);
        ctx.leave();
        if (!ok) return false;
    }
    return true;
}

namespace {
// %g keeps six significant digits, so 2500000 is shown as 2.5e+06; the buffer is ample for that
// form.
std::string shown(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", d);
    return text;
}
}  // namespace

bool readCoordinates(const Value& v, float* out, std::size_t n, LoadContext& ctx) {
    if (!readFloats(v, out, n, n, ctx)) return false;
    for (std::size_t i = 0; i < n; ++i) {
        // The limit itself is allowed: 1000000 and -1000000 pass. The check follows the whole
        // read, so on failure `out` already holds the rejected numbers.
        if (std::fabs(out[i]) <= kMaxCoordinate) continue;
        ctx.enter("[" + std::to_string(i) + "]");
        ctx.fail("expected a coordinate from -1e6 to 1e6 (a thousand kilometres), found " + shown(out[i]));
        ctx.leave();
        return false;
    }
    return true;
}

bool requirePositive(const float* parts, std::size_t n, LoadContext& ctx) {
    for (std::size_t i = 0; i < n; ++i) {
        if (parts[i] > 0.f) continue;
        // The index is named only for a value with several parts; a single number is reported
        // under its field's own name.
        if (n > 1) ctx.enter("[" + std::to_string(i) + "]");
        ctx.fail("expected more than 0 (it cannot work at 0 or below), found " + shown(parts[i]));
        if (n > 1) ctx.leave();
        return false;
    }
    return true;
}

// A null `type` means the reference has no "type" member, and one that appears is then refused as
// an unexpected key.
bool readRefPath(const Value& v, const char* key, std::string& path, std::string* type, LoadContext& ctx) {
    // Every reference of a scene comes through here: the expected shape is spelt out only for a
    // reference that is refused.
    auto shape = [&] {
        return type ? std::string("{\"") + key + "\": \"/path\", \"type\": \"TypeName\"}"
                    : std::string("{\"") + key + "\": \"" + (std::string(key) == "template" ? "name" : "/path") + "\"}";
    };
    if (!v.isObject()) return ctx.fail("expected " + shape() + " or null" + found(v));
    const Value p = v.member(key);
    const Value t = type ? v.member("type") : Value();
    // Any member beyond the ones looked up is one the reference may not have.
    if (v.size() != std::size_t{p.valid()} + std::size_t{t.valid()}) {
        // Only a mismatch in the count reaches this search. With key "object" and no type wanted,
        // {"object": "/a", "type": "B"} has 2 members against 1 looked up, so the loop runs and
        // names "type".
        for (const auto& k : v.keys())
            if (k != key && !(type && k == "type"))
                return ctx.fail("unexpected key " + quote(k) + " in a reference; expected " + shape());
    }
    // A missing member, one of another kind and an empty string all end here with the same
    // message.
    if (!p.isString() || p.asString().empty()) return ctx.fail("expected " + shape() + " (\"" + key + "\" missing or not a string)");
    path = p.asString();
    if (type) {
        if (!t.isString() || t.asString().empty()) return ctx.fail("expected " + shape() + " (\"type\" missing or not a string)");
        *type = t.asString();
    }
    return true;
}

// Reads the members the object names; fields it leaves out keep what `out` already held. `out`
// must point at an object of the C++ type `type` stands for, since the bindings get it untyped. A
// fault part-way leaves the earlier members written.
bool readStruct(const Value& v, void* out, std::type_index type, LoadContext& ctx) {
    const StructType* st = registry().findStruct(type);
    if (!st) return ctx.fail("the field's type is not registered (ComponentRegistry::addStruct)");
    if (!v.isObject()) return ctx.fail("expected an object (" + st->name + ")" + found(v));
    for (const auto& k : v.keys()) {
        // Entered before the lookup, so an unknown key and a bad value are both reported under
        // ".key".
        ctx.enter("." + k);
        const FieldBinding* f = st->field(k);
        const bool ok = f ? f->read(out, v.member(k), ctx)
                          : ctx.fail("unknown field (" + st->name + " has " + joinNames(st->fields) + ")");
        ctx.leave();
        if (!ok) return false;
    }
    return true;
}

void writeStruct(const void* in, std::type_index type, Writer& w) {
    const StructType* st = registry().findStruct(type);
    // With no registered fields to list, the struct is written as null, which still leaves the
    // output well formed.
    if (!st) return w.null();
    w.beginObject();
    for (const auto& f : st->fields) {
        w.key(f.name);
        f.write(in, w);
    }
    w.endObject();
}

// Takes a registered name or a registered number; the match on names is exact, including case.
bool readEnum(const Value& v, int& out, std::type_index type, LoadContext& ctx) {
    const auto* values = registry().findEnum(type);
    if (!values) return ctx.fail("the field's enum type is not registered (ComponentRegistry::addEnum)");
    std::string names;
    for (const auto& [n, i] : *values) names += (names.empty() ? "" : ", ") + n;
    if (v.isString()) {
        const std::string s = v.asString();
        for (const auto& [n, i] : *values)
            if (n == s) {
                out = i;
                return true;
            }
        return ctx.fail("unknown value " + quote(s) + " (one of " + names + ")");
    }
    if (v.isInteger()) {
        const std::int64_t x = v.asInt();
        // Compared before any narrowing, so 4294967297 does not wrap round and match a value of 1.
        // What is stored is the registered value, not the number read.
        for (const auto& [n, i] : *values)
            if (i == x) {
                out = i;
                return true;
            }
        return ctx.fail(std::to_string(x) + " is not one of the values (" + names + ")");
    }
    return ctx.fail("expected a name (one of " + names + ") or an integer" + found(v));
}

// Writes the first name registered for the value, so of two names sharing one value the earlier is
// used. A value without a name is written as its number.
void writeEnum(int in, std::type_index type, Writer& w) {
    if (const auto* values = registry().findEnum(type))
        for (const auto& [n, i] : *values)
            if (i == in) return w.string(n);
    w.integer(in);
}

std::string pathOf(const SceneObject* o) { return o ? o->path() : std::string(); }

std::string typeNameOfComponent(const Component* c) { return c ? c->typeName() : std::string(); }

}  // namespace engine::content

namespace engine {

// Exactly three angles are needed. They go through readFloats rather than readCoordinates, so the
// coordinate limit does not apply to degrees.
bool FieldCodec<glm::quat>::read(const content::Value& v, glm::quat& out, content::LoadContext& ctx) {
    glm::vec3 e{0.f};
    if (!content::readFloats(v, &e[0], 3, 3, ctx)) return false;
    out = eulerDegrees(e);
    return true;
}

void FieldCodec<glm::quat>::write(const glm::quat& in, content::Writer& w) {
    // Rounded to 1e-4 degrees (finer than a float quaternion holds), so [10, 20, 30] reads back as
    // written rather than as 29.999998.
    const glm::vec3 e = toEulerDegrees(in);
    w.beginArray();
    // 19.999996 becomes 199999.96, rounds to 200000 and is written as 20. Adding 0.0 turns a
    // negative zero, such as -0.00001 rounds to, into plain 0.
    for (int i = 0; i < 3; ++i) w.number(std::round(static_cast<double>(e[i]) * 1e4) / 1e4 + 0.0);
    w.endArray();
}

bool FieldCodec<Color>::read(const content::Value& v, Color& out, content::LoadContext& ctx) {
    // Alpha is preset to 1 because a three-part colour leaves c[3] untouched: [1, 0, 0] reads as
    // opaque red.
    float c[4] = {1.f, 1.f, 1.f, 1.f};
    if (!content::readFloats(v, c, 4, 3, ctx)) return false;
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

void FieldCodec<Color>::write(const Color& in, content::Writer& w) {
    w.beginArray();
    for (float f : {in.r, in.g, in.b, in.a}) w.number(f);
    w.endArray();
}

bool FieldCodec<TemplateRef>::read(const content::Value& v, TemplateRef& out, content::LoadContext& ctx) {
    // Cleared first, so null reads as an empty reference; write() gives null back for an empty
    // name.
    out = TemplateRef{};
    if (v.isNull()) return true;
    std::string name;
    if (!content::readRefPath(v, "template", name, nullptr, ctx)) return false;
    return ctx.resolveTemplate(name, out);
}

void FieldCodec<TemplateRef>::write(const TemplateRef& in, content::Writer& w) {
    if (in.name.empty()) return w.null();
    w.beginObject();
    w.key("template");
    w.string(in.name);
    w.endObject();
}

bool FieldCodec<Ref<SceneObject>>::read(const content::Value& v, Ref<SceneObject>& out, content::LoadContext& ctx) {
    out.reset();
    if (v.isNull()) return true;
    std::string path;
    if (!content::readRefPath(v, "object", path, nullptr, ctx)) return false;
    // The queued assignment keeps this address, so the field must neither move nor be destroyed
    // before the context resolves its references.
    Ref<SceneObject>* target = &out;
    ctx.deferObject(std::move(path), [target](SceneObject* o) { *target = o; });
    return true;
}

void FieldCodec<Ref<SceneObject>>::write(const Ref<SceneObject>& in, content::Writer& w) {
    SceneObject* o = in.get();
    if (!o) return w.null();
    w.beginObject();
    w.key("object");
    // The path is asked for at the time of writing, so it reflects where the object is now.
    w.string(o->path());
    w.endObject();
}

bool FieldCodec<Ref<Object>>::read(const content::Value& v, Ref<Object>& out, content::LoadContext& ctx) {
    out.reset();
    if (v.isNull()) return true;
    Ref<Object>* target = &out;
    std::string path, type;
    // The presence of "component" picks the form; anything else falls through to the object form,
    // whose message then describes that shape.
    if (v.isObject() && v.member("component").valid()) {
        if (!content::readRefPath(v, "component", path, &type, ctx)) return false;
        // Any component will do here, so the assignment has no type to check and always accepts,
        // unlike the one for a Ref to a specific component class.
        ctx.deferComponent(std::move(path), std::move(type), [target](Component* c) {
            *target = c;
            return true;
        });
        return true;
    }
    if (!content::readRefPath(v, "object", path, nullptr, ctx)) return false;
    ctx.deferObject(std::move(path), [target](SceneObject* o) { *target = o; });
    return true;
}

void FieldCodec<Ref<Object>>::write(const Ref<Object>& in, content::Writer& w) {
    Object* o = in.get();
    if (!o) return w.null();
    // Handing over to the specific codecs keeps the written form the same as for a field of that
    // kind. An object that is neither a component nor a scene object is written as null.
    if (auto* c = dynamic_cast<Component*>(o)) return FieldCodec<Ref<Component>>::write(c, w);
    if (auto* so = dynamic_cast<SceneObject*>(o)) return FieldCodec<Ref<SceneObject>>::write(so, w);
    w.null();
}

}  // namespace engine
