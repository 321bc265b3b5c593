// The `settings` command: read a key of the store, or write one first ("value", optional "kind").
#include <cmath>
#include <limits>

#include "app/automation_command.h"
#include "engine/store/settings.h"

namespace app::automation {

namespace {

void write(engine::Settings& s, const Request& r, const std::string& key) {
    const Json& v = r.required("value");
    // The kind follows the JSON value unless "kind" says otherwise (2 stored as a float).
    std::string kind = r.optString("kind").value_or(v.is_string() ? "string" : v.is_number_integer() ? "int" : "float");
    if (kind == "string") {
        if (!v.is_string()) r.fail("a string setting needs a string \"value\", got " + v.dump());
        s.setString(key, v.get<std::string>());
    } else if (kind == "int") {
        // The limits are those of int, which the narrowing cast below relies on.
        const auto n = r.integer("value", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        s.setInt(key, static_cast<int>(n));
    } else if (kind == "float") {
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            r.fail("a float setting needs a number \"value\", got " + v.dump());
        s.setFloat(key, v.get<float>());
    } else {
        r.fail("\"kind\" must be \"int\", \"float\" or \"string\", got \"" + kind + "\"");
    }
}

void settings(Context&, const Request& r, Json& reply) {
    engine::Settings* s = engine::trySettings();
    // fail() must leave by throwing, because s is dereferenced further down.
    if (!s) r.fail("no settings store is open");
    const std::string key = r.string("key");
    // The write comes before the lookup, so the reply shows what the store now holds and not an
    // echo of the request.
    if (r.has("value")) write(*s, r, key);
    reply["key"] = key;
    const auto kind = s->kindOf(key);
    reply["present"] = kind.has_value();
    // A key that is not there is no error: the reply says present is false and gives null for both
    // value and kind.
    if (!kind) {
        reply["value"] = nullptr;
        reply["kind"] = nullptr;
        return;
    }
    // The kind was just found, so each getter is asked for the type the key has. There is no
    // default case: a kind added to the enum needs its own case here, or the reply would lack
    // "value" and "kind".
    switch (*kind) {
        case engine::Settings::Kind::Int:
            reply["value"] = s->getInt(key, 0);
            reply["kind"] = "int";
            break;
        case engine::Settings::Kind::Float:
            reply["value"] = s->getFloat(key, 0.f);
            reply["kind"] = "float";
            break;
        case engine::Settings::Kind::String:
            reply["value"] = s->getString(key, "");
            reply["kind"] = "string";
            break;
    }
}

constexpr Command kCommands[] = {{"settings", settings}};

}  // namespace

std::span<const Command> settingsCommands() { return kCommands; }

}  // namespace app::automation
