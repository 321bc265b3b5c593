/*
 * Answers one line of JSON with one line of JSON. The constructor gathers the command groups into
 * a single table once, and handle() then parses a request, looks its "cmd" up in that table, runs
 * the command on the shared context and dumps the reply. The context lives as long as the
 * Automation object, so commands given one after another work on the same engine.
 */
#include "app/automation.h"

#include <vector>

#include "app/automation_command.h"
#include "engine/core/engine.h"

namespace app {

using automation::Json;

namespace {
// Text from the game (names, log lines) is not checked for UTF-8 on its way in; a bad byte must
// not turn a reply into an exception.
std::string toLine(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }
}  // namespace

struct Automation::Impl {
    Impl(engine::Engine& e, std::function<void()> frame) : ctx(e, std::move(frame)) {
        for (auto group : {automation::clockCommands(), automation::worldCommands(), automation::fieldCommands(),
                           automation::uiCommands(), automation::settingsCommands(), automation::adsCommands(),
                           automation::renderCommands(), automation::vehicleCommands(),
                           automation::autopilotCommands(), automation::hashCommands(),
                           automation::levelCommands()})
            for (const auto& c : group) {
                commands.push_back(c);
                // Builds the list that error replies quote, with a comma only between names: "get"
                // then "set" gives "get, set".
                available += (available.empty() ? "" : ", ") + std::string(c.name);
            }
    }
    // A linear search in which the first of two equal names wins. The pointer leads into commands,
    // which is filled only in the constructor, so it stays valid for as long as the Impl does.
    [[nodiscard]] const automation::Command* find(const std::string& name) const {
        for (const auto& c : commands)
            if (name == c.name) return &c;
        return nullptr;
    }
    automation::Context ctx;
    std::vector<automation::Command> commands;
    std::string available;
};

Automation::Automation(engine::Engine& engine, std::function<void()> frame)
    : impl_(std::make_unique<Impl>(engine, std::move(frame))) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Automation::~Automation() = default;

bool Automation::quitRequested() const { return impl_->ctx.engine.quitRequested(); }

std::string Automation::commandList() const { return impl_->available; }

std::string Automation::handle(std::string_view line) {
    Json reply = Json::object();
    reply["ok"] = true;
    Json request;
    try {
        request = Json::parse(line);
    } catch (const Json::parse_error& e) {
        // The library's message says where ("at line 1, column 7") and what it expected.
        std::string what = e.what();
        // Cuts the library's bracketed exception tag from the front of the message. The tag spells
        // "parse_error" with an underscore, so the search with a space lands on the readable part.
        if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
        return toLine(Json{{"ok", false}, {"error", "the request is not JSON: " + what}});
    }
    if (!request.is_object())
        return toLine(Json{{"ok", false},
                           {"error", "the request must be a JSON object such as {\"cmd\":\"step\"}, got " +
                                         std::string(request.type_name())}});
    // The id is echoed as it came, whatever its JSON type, so a caller can match replies to
    // requests.
    if (request.contains("id")) reply["id"] = request["id"];
    // Captures reply by reference, so it sees what the command had written by the time it failed.
    // "ok" and "id" are set afresh and not copied from reply, which still says ok is true.
    auto fail = [&](const std::string& message) {
        Json out = Json::object();
        out["ok"] = false;
        if (request.contains("id")) out["id"] = request["id"];
        out["error"] = message;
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
    if (!command) return fail("unknown command '" + name + "' (commands: " + commandList() + ")");
    try {
        // A CommandError's text goes out as it stands, while another std::exception gets the
        // command's name in front, as in "get: ...".
        command->run(impl_->ctx, automation::Request(request, name), reply);
    } catch (const automation::CommandError& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        return fail(name + ": " + e.what());
    }
    return toLine(reply);
}

}  // namespace app
