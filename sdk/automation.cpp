/*
 * Answers one request against the running AdNetworks in three stages: it checks the plain options,
 * applies the keys that change something, then builds the reply from the networks' state as it
 * stands afterwards. The first bad key ends the work through the fail lambda, and whatever earlier
 * keys changed stays changed.
 */
#include "sdk/automation.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "sdk/networks.h"

namespace sdk {

namespace {

using OrderedJson = nlohmann::ordered_json;


// Copies the records from frame `since` on: with since 10, frame 9 is dropped and frame 10 kept.
// `extra` names the one outcome field to add; an empty text adds none.
OrderedJson records(const std::vector<AdRecord>& list, std::int64_t since, const char* extra) {
    OrderedJson out = OrderedJson::array();
    for (const AdRecord& r : list) {
        if (r.frame < since) continue;
        OrderedJson j{{"frame", r.frame}, {"network", r.network}, {"kind", r.kind}, {"id", r.id}, {"realtime", r.realtime}};
        if (std::string_view(extra) == "filled") j["filled"] = r.filled;
        if (std::string_view(extra) == "ended") j["ended"] = r.ended;
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace

bool automationAds(const OrderedJson& req, OrderedJson& reply, std::string& error) {
    auto fail = [&](const std::string& message) {
        error = "ads: " + message;
        return false;
    };
    AdNetworks* n = AdNetworks::current();
    if (!n) return fail("no simulated networks are running");
    if (!req.is_object()) return fail("the request is not a JSON object");

    // Both options are checked before any key takes effect, so a mistyped one changes nothing.
    // Each lookup follows contains() because [] on a const object needs the key to exist.
    std::int64_t since = 0;
    bool clear = false;
    if (req.contains("since")) {
        if (!req["since"].is_number_integer()) return fail("\"since\" must be a frame number");
        since = req["since"].get<std::int64_t>();
    }
    if (req.contains("clear")) {
        if (!req["clear"].is_boolean()) return fail("\"clear\" must be true or false");
        clear = req["clear"].get<bool>();
    }
    if (req.contains("configure")) {
        std::string why;
        if (!n->configureParsed(nlohmann::json(req["configure"]), why)) return fail(why);
    }
    if (req.contains("action")) {
        const OrderedJson& a = req["action"];
        // A value that isn't text becomes an empty string, which falls through to the error below.
        const std::string action = a.is_string() ? a.get<std::string>() : std::string();
        EndAction how{};
        if (action == "finish") how = EndAction::Finish;
        else if (action == "skip") how = EndAction::Skip;
        else if (action == "close") how = EndAction::Close;
        else return fail("\"action\" must be \"finish\", \"skip\" or \"close\"");
        if (!n->endAdvert(how)) return fail("no advert is on screen to " + action);
    }
    if (req.contains("consent")) {
        if (!req["consent"].is_string()) return fail("\"consent\" must be the answer as text");
        if (!n->answerConsent(req["consent"].get<std::string>())) return fail("no consent question is waiting for an answer");
    }

    engine::Engine* e = engine::Engine::tryCurrent();
    const double now = e ? e->clock().realtimeSinceStartup : 0.0;
    reply["frame"] = e ? e->clock().frameCount : 0;
    reply["requested"] = records(n->requested(), since, "");
    reply["loaded"] = records(n->loaded(), since, "filled");
    reply["shown"] = records(n->shown(), since, "ended");
    if (const OnScreen* s = n->onScreen())
        reply["onScreen"] = OrderedJson{{"network", s->network}, {"kind", s->kind}, {"id", s->id},
                                 {"remaining", s->remaining(now)}, {"viewer", toString(s->viewer)}};
    else
        reply["onScreen"] = nullptr;
    // Id 0 means no banner is on screen.
    if (const int banner = n->bannerOnScreen()) reply["banner"] = OrderedJson{{"id", banner}, {"visible", true}};
    else reply["banner"] = nullptr;
    reply["consent"] = OrderedJson{{"asked", n->consentAsked()}, {"waiting", n->consentWaiting()}, {"answer", n->consentAnswer()}};
    // Clearing comes last because the reply has already copied the records by now.
    if (clear) n->clearRecords();
    return true;
}

}  // namespace sdk
