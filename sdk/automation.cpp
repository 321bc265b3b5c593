#include "sdk/automation.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "sdk/networks.h"

namespace sdk {

namespace {

using Json = nlohmann::ordered_json;

Json fail(const std::string& message) { return Json{{"ok", false}, {"error", "ads: " + message}}; }

Json records(const std::vector<AdRecord>& list, std::int64_t since, const char* extra) {
    Json out = Json::array();
    for (const AdRecord& r : list) {
        if (r.frame < since) continue;
        Json j{{"frame", r.frame}, {"network", r.network}, {"kind", r.kind}, {"id", r.id}, {"realtime", r.realtime}};
        if (std::string_view(extra) == "filled") j["filled"] = r.filled;
        if (std::string_view(extra) == "ended") j["ended"] = r.ended;
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace

std::string automationAds(const std::string& requestJson) {
    AdNetworks* n = AdNetworks::current();
    if (!n) return fail("no simulated networks are running").dump();
    const Json req = Json::parse(requestJson, nullptr, false);
    if (req.is_discarded() || !req.is_object()) return fail("the request is not a JSON object").dump();

    std::int64_t since = 0;
    bool clear = false;
    if (req.contains("since")) {
        if (!req["since"].is_number_integer()) return fail("\"since\" must be a frame number").dump();
        since = req["since"].get<std::int64_t>();
    }
    if (req.contains("clear")) {
        if (!req["clear"].is_boolean()) return fail("\"clear\" must be true or false").dump();
        clear = req["clear"].get<bool>();
    }
    if (req.contains("configure")) {
        std::string error;
        if (!n->configure(req["configure"].dump(), error)) return fail(error).dump();
    }
    if (req.contains("action")) {
        const Json& a = req["action"];
        const std::string action = a.is_string() ? a.get<std::string>() : std::string();
        EndAction how{};
        if (action == "finish") how = EndAction::Finish;
        else if (action == "skip") how = EndAction::Skip;
        else if (action == "close") how = EndAction::Close;
        else return fail("\"action\" must be \"finish\", \"skip\" or \"close\"").dump();
        if (!n->endAdvert(how)) return fail("no advert is on screen to " + action).dump();
    }
    if (req.contains("consent")) {
        if (!req["consent"].is_string()) return fail("\"consent\" must be the answer as text").dump();
        if (!n->answerConsent(req["consent"].get<std::string>()))
            return fail("no consent question is waiting for an answer").dump();
    }

    engine::Engine* e = engine::Engine::tryCurrent();
    const double now = e ? e->clock().realtimeSinceStartup : 0.0;
    Json reply{{"ok", true}, {"frame", e ? e->clock().frameCount : 0}};
    reply["requested"] = records(n->requested(), since, "");
    reply["loaded"] = records(n->loaded(), since, "filled");
    reply["shown"] = records(n->shown(), since, "ended");
    if (const OnScreen* s = n->onScreen())
        reply["onScreen"] = Json{{"network", s->network}, {"kind", s->kind}, {"id", s->id},
                                 {"remaining", s->remaining(now)}, {"viewer", toString(s->viewer)}};
    else
        reply["onScreen"] = nullptr;
    if (const int banner = n->bannerOnScreen()) reply["banner"] = Json{{"id", banner}, {"visible", true}};
    else reply["banner"] = nullptr;
    reply["consent"] = Json{{"asked", n->consentAsked()}, {"waiting", n->consentWaiting()}, {"answer", n->consentAnswer()}};
    if (clear) n->clearRecords();
    return reply.dump();
}

}  // namespace sdk
