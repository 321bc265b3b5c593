/*
 * Turns one line of JSON into a command call, and the call's outcome into one line of JSON. A
 * request passes through parsing under a depth limit, a lookup by name and a check of its argument
 * names before its handler runs and fills the reply. Standard exceptions thrown by the handler
 * become error replies, so the next request can still be served. The command table is built once
 * per Automation and only read afterwards, while the Context carries the engine and the frame
 * callbacks from request to request.
 */
#include "app/protocol/automation.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/protocol/automation_command.h"
#include "engine/core/engine.h"
#include "engine/core/quote.h"

namespace app {

using automation::Json;

namespace {
// Text from the game (names, log lines) is not checked for UTF-8 on its way in; a bad byte must
// not turn a reply into an exception.
std::string toLine(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Thrown out of the parser's callback to stop the parse at once. It derives from nothing, so the
// handlers for the library's exceptions cannot take it.
struct TooDeep {};

/// The request, or an error text: not JSON, a number no double holds, or nested too deep.
bool parseRequest(std::string_view line, Json& out, std::string& error) {
    // The library's messages say where ("at line 1, column 7") and what it expected; its tag goes.
    auto untagged = [](std::string what) {
        if (auto p = what.find("] "); what.rfind("[json.exception", 0) == 0 && p != std::string::npos) what.erase(0, p + 2);
        return what;
    };
    try {
        // `depth` counts the arrays and objects around the one that starts.
        out = Json::parse(line, [](int depth, Json::parse_event_t event, Json&) {
            const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
            // The outermost object starts at depth 0, so with a limit of 32 the depths 0 to 31
            // pass and the 33rd nested level throws.
            if (opens && depth >= automation::kMaxRequestDepth) throw TooDeep{};
            return true;
        });
        return true;
    } catch (const TooDeep&) {
        error = "the request nests deeper than " + std::to_string(automation::kMaxRequestDepth) +
                " levels of arrays and objects";
    } catch (const Json::parse_error& e) {
        error = "the request is not JSON: " + untagged(e.what());
    } catch (const Json::exception& e) {
        // A number such as 1e999 ends up here. Syntax errors derive from the same base class, so
        // their handler has to stay above this one.
        error = "the request holds a number too large for a double: " + untagged(e.what());
    }
    return false;
}

/// Null when every argument of `request` is one `command` takes, else the message.
std::optional<std::string> unknownArgument(const automation::Command& command, const Json& request) {
    // A string_view must not be built from a null pointer, so a command without a list gets an
    // empty one.
    const std::string_view takes = command.args ? command.args : "";
    for (auto it = request.begin(); it != request.end(); ++it) {
        const std::string& key = it.key();
        if (key == "cmd" || key == "id") continue;
        bool known = false;
        // Compares whole words. With "care off" the first end is 4, giving "care"; the next search
        // starts at 5, finds no space and is cut to the size 8, giving "off"; then from is 9 and
        // the loop ends. A key "car" matches neither.
        for (std::size_t from = 0; from < takes.size() && !known;) {
            const std::size_t end = std::min(takes.find(' ', from), takes.size());
            known = takes.substr(from, end - from) == key;
            from = end + 1;
        }
        if (known) continue;
        std::string spaced;
        for (char ch : takes) spaced += ch == ' ' ? std::string(", ") : std::string(1, ch);
        return std::string(command.name) + ": unknown argument \"" + engine::escapeControl(key) + "\" (" + command.name +
               (takes.empty() ? " takes no arguments)" : " takes " + spaced + ")");
    }
    return std::nullopt;
}
}  // namespace

namespace automation {

std::span<const CommandGroup> commandGroups() {
    // Static because the returned span points into this array, which must outlive the call.
    static const CommandGroup groups[] = {
        {"clock", clockCommands()},
        {"world", worldCommands()},
        {"field", fieldCommands()},
        {"ui", uiCommands()},
        {"settings", settingsCommands()},
        {"ads", adsCommands()},
        {"render", renderCommands()},
        {"vehicle", vehicleCommands()},
        {"autopilot", autopilotCommands()},
        {"hash", hashCommands()},
        {"level", levelCommands()},
    };
    return groups;
}

std::vector<Command> commandTable(std::span<const CommandGroup> groups) {
    std::vector<Command> table;
    std::vector<const char*> groupOf;  // beside each entry of the table
    for (const CommandGroup& g : groups)
        for (const Command& c : g.commands) {
            // Names are compared as text, since equal names from two groups may be different
            // pointers. The index i also finds the earlier group, so both vectors must grow
            // together.
            for (std::size_t i = 0; i < table.size(); ++i)
                if (std::string_view(table[i].name) == c.name)
                    throw std::logic_error("automation: the command '" + std::string(c.name) + "' is in the " +
                                           groupOf[i] + " commands and again in the " + g.name +
                                           " commands; each name must be given once");
            table.push_back(c);
            groupOf.push_back(g.name);
        }
    return table;
}

}  // namespace automation

struct Automation::Impl {
    // A name given twice throws from here, so the Automation is never constructed and no request
    // is answered.
    Impl(engine::Engine& e, std::function<void()> frame, std::function<void()> beforeCapture)
        : ctx(e, std::move(frame), std::move(beforeCapture)), commands(automation::commandTable(automation::commandGroups())) {
        for (const auto& c : commands) available += (available.empty() ? "" : ", ") + std::string(c.name);
    }
    [[nodiscard]] const automation::Command* find(const std::string& name) const {
        for (const auto& c : commands)
            if (name == c.name) return &c;
        // A found command is returned as a pointer into the vector, which stays valid because
        // nothing changes the table after construction.
        return nullptr;
    }
    automation::Context ctx;
    std::vector<automation::Command> commands;
    std::string available;
};

Automation::Automation(engine::Engine& engine, std::function<void()> frame, std::function<void()> beforeCapture)
    : impl_(std::make_unique<Impl>(engine, std::move(frame), std::move(beforeCapture))) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Automation::~Automation() = default;

bool Automation::quitRequested() const { return impl_->ctx.engine.quitRequested(); }

std::string Automation::commandList() const { return impl_->available; }

std::string Automation::handle(std::string_view line) {
    Json reply = Json::object();
    // Set first because the JSON type keeps insertion order, so "ok" leads the line.
    reply["ok"] = true;
    Json request;
    // Until the request is known to be an object there is no id to echo, so these early replies
    // carry none.
    if (std::string error; !parseRequest(line, request, error)) return toLine(Json{{"ok", false}, {"error", error}});
    if (!request.is_object())
        return toLine(Json{{"ok", false},
                           {"error", "the request must be a JSON object such as {\"cmd\":\"step\"}, got " +
                                         std::string(request.type_name())}});
    if (request.contains("id")) reply["id"] = request["id"];
    // Starts a fresh object so that ok, id and error come first. An `until` that gives up after
    // 600 frames thus answers its error followed by "frames": 600 and the time fields.
    auto fail = [&](const std::string& message) {
        Json out = Json::object();
        out["ok"] = false;
        if (request.contains("id")) out["id"] = request["id"];
        out["error"] = engine::escapeControl(message);  // one line, every byte of the input shown
        // Whatever a command had added before failing (the frame an `until` gave up at) stays.
        for (auto it = reply.begin(); it != reply.end(); ++it)
            if (it.key() != "ok" && it.key() != "id") out[it.key()] = it.value();
        return toLine(out);
    };
    const auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string())
        return fail("the request has no \"cmd\" string (commands: " + commandList() + ")");
    const std::string name = cmd->get<std::string>();
    const automation::Command* command = impl_->find(name);
    if (!command) return fail("unknown command " + engine::quote(name) + " (commands: " + commandList() + ")");
    // Checked before the handler runs, so a misspelt argument is refused without stepping a frame
    // or changing the game.
    if (auto why = unknownArgument(*command, request)) return fail(*why);
    try {
        // The Request refers to `request` without copying it, so a handler must not keep it beyond
        // this call.
        command->run(impl_->ctx, automation::Request(request, name), reply);
    } catch (const automation::CommandError& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        // CommandError is caught first because it is a std::exception too; only other exceptions
        // need the command's name put in front.
        return fail(name + ": " + e.what());
    }
    return toLine(reply);
}

}  // namespace app
