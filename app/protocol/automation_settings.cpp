// The `settings` command: read a key of the store, or write one first ("value", optional "kind").
#include <limits>

#include "app/protocol/automation_command.h"
#include "engine/core/quote.h"
#include "engine/store/settings.h"

namespace app::automation {

namespace {

/// Writes "value"; false when the store could not save it (it is then kept in memory).
bool write(engine::Settings& s, const Request& r, const std::string& key) {
    const Json& v = r.required("value");
    // The kind follows the JSON value unless "kind" says otherwise (2 stored as a float).
    std::string kind = r.optString("kind").value_or(v.is_string() ? "string" : v.is_number_integer() ? "int" : "float");
    if (kind == "string") {
        if (!v.is_string()) r.fail("a string setting needs a string \"value\", got " + v.dump());
        return s.setString(key, v.get<std::string>());
    }
    if (kind == "int") {
        const auto n = r.integer("value", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return s.setInt(key, static_cast<int>(n));
    }
    if (kind == "float") return s.setFloat(key, toFloat(r, v, "a float setting's \"value\""));
    r.fail("\"kind\" must be \"int\", \"float\" or \"string\", got " + engine::quote(kind));
}

/// What the game reads for `key` now: present, value and kind.
void describe(const engine::Settings& s, const std::string& key, Json& reply);

void settings(Context&, const Request& r, Json& reply) {
    engine::Settings* s = engine::trySettings();
    if (!s) r.fail("no settings store is open");
    const std::string key = r.string("key");
    const bool saved = !r.has("value") || write(*s, r, key);
    describe(*s, key, reply);
    // The reply still says what the game now reads (the value in memory).
    if (!saved)
        r.fail("cannot save " + engine::quote(key) + " to " + s->file().string() + ": " + s->writeError() +
               "; the game goes on with the value in memory and saves it with the next write that succeeds");
}

void describe(const engine::Settings& s, const std::string& key, Json& reply) {
    reply["key"] = key;
    const auto kind = s.kindOf(key);
    reply["present"] = kind.has_value();
    if (!kind) {
        reply["value"] = nullptr;
        reply["kind"] = nullptr;
        return;
    }
    switch (*kind) {
        case engine::Settings::Kind::Int:
            reply["value"] = s.getInt(key, 0);
            reply["kind"] = "int";
            break;
        case engine::Settings::Kind::Float:
            reply["value"] = s.getFloat(key, 0.f);
            reply["kind"] = "float";
            break;
        case engine::Settings::Kind::String:
            reply["value"] = s.getString(key, "");
            reply["kind"] = "string";
            break;
    }
}

constexpr Command kSettingsCommands[] = {{"settings", settings, "key value kind"}};

}  // namespace

std::span<const Command> settingsCommands() { return kSettingsCommands; }

}  // namespace app::automation
