/*
 * Turns a JSON object into changes to a NetworkConfig and an optional Script. applyConfigJson
 * parses text and hands the result to applyConfigObject, which runs a Reader over a copy of the
 * configuration and moves it into place only once the whole object was accepted. Within the
 * Reader, top() sends nested objects to kind(), video(), consent() and script(); the first failure
 * writes the error and its false passes straight up, ending the read.
 */
#include "sdk/config.h"

#include <nlohmann/json.hpp>

namespace sdk {

namespace {

using Json = nlohmann::json;

// Checks and converts values, reporting into the caller's string through a reference. `where` is
// the dotted path of the value, so a fill rate of 1.5 for banners is reported at
// "kinds.banner.fillRate". The methods write into their targets as they go, so a failed read can
// leave them half changed; callers must pass copies.
struct Reader {
    std::string& error;

    bool fail(const std::string& where, const std::string& what) {
        error = "ads config: " + where + ": " + what;
        return false;
    }
    // Both bounds are allowed values: with 0 .. 1, 0 and 1 pass and 1.5 fails. `out` is written
    // only after both checks, so a refused number leaves it as it was.
    bool number(const Json& v, const std::string& where, double min, double max, double& out) {
        if (!v.is_number()) return fail(where, std::string("expected a number, found ") + v.type_name());
        const double d = v.get<double>();
        if (d < min || d > max)
            return fail(where, "must lie in " + std::to_string(min) + " .. " + std::to_string(max) + ", found " +
                                   std::to_string(d));
        out = d;
        return true;
    }
    bool boolean(const Json& v, const std::string& where, bool& out) {
        if (!v.is_boolean()) return fail(where, std::string("expected true or false, found ") + v.type_name());
        out = v.get<bool>();
        return true;
    }
    bool text(const Json& v, const std::string& where, std::string& out) {
        if (!v.is_string()) return fail(where, std::string("expected a string, found ") + v.type_name());
        out = v.get<std::string>();
        return true;
    }
    bool object(const Json& v, const std::string& where) {
        if (!v.is_object()) return fail(where, std::string("expected an object, found ") + v.type_name());
        return true;
    }
    // At the top level `where` is empty, and the key then stands alone without a leading dot.
    bool unknown(const std::string& where, const std::string& key, const char* known) {
        return fail(where.empty() ? key : where + "." + key, std::string("unknown key (known: ") + known + ")");
    }

    // Changes only the fields named, so `k` must already hold the values that the others should
    // keep.
    bool kind(const Json& v, const std::string& where, KindConfig& k) {
        if (!object(v, where)) return false;
        for (const auto& [key, val] : v.items()) {
            const std::string at = where + "." + key;
            if (key == "fillRate") {
                if (!number(val, at, 0, 1, k.fillRate)) return false;
            } else if (key == "latency") {
                if (!number(val, at, 0, 3600, k.latency)) return false;
            } else {
                return unknown(where, key, "fillRate, latency");
            }
        }
        return true;
    }

    bool video(const Json& v, NetworkConfig& c) {
        if (!object(v, "video")) return false;
        for (const auto& [key, val] : v.items()) {
            const std::string at = "video." + key;
            if (key == "supported") {
                if (!boolean(val, at, c.videoSupported)) return false;
            } else if (key == "placements") {
                if (!val.is_array() || val.empty()) return fail(at, "expected a non-empty array of placement ids");
                // The ids are gathered apart and then replace the whole list; they are not added
                // to the placements configured before.
                std::vector<std::string> ids;
                for (const auto& p : val) {
                    if (!p.is_string() || p.get<std::string>().empty())
                        return fail(at, "every placement id must be a non-empty string");
                    ids.push_back(p.get<std::string>());
                }
                c.videoPlacements = std::move(ids);
            } else if (key == "defaultPlacement") {
                if (!text(val, at, c.videoDefaultPlacement)) return false;
            } else if (key == "retrySeconds") {
                if (!number(val, at, 0, 3600, c.videoRetrySeconds)) return false;
            } else {
                return unknown("video", key, "supported, placements, defaultPlacement, retrySeconds");
            }
        }
        return true;
    }

    bool consent(const Json& v, NetworkConfig& c) {
        if (!object(v, "consent")) return false;
        for (const auto& [key, val] : v.items()) {
            const std::string at = "consent." + key;
            if (key == "mode") {
                // The mode goes through a local string because it has to be matched to an
                // enumerator; an unmatched word leaves c.consent alone.
                std::string m;
                if (!text(val, at, m)) return false;
                if (m == "answer") c.consent = ConsentMode::Answer;
                else if (m == "error") c.consent = ConsentMode::Error;
                else if (m == "never") c.consent = ConsentMode::Never;
                else if (m == "dialog") c.consent = ConsentMode::Dialog;
                else return fail(at, "\"" + m + "\" is not one of answer, error, never, dialog");
            } else if (key == "answer") {
                if (!text(val, at, c.consentAnswer)) return false;
            } else if (key == "delay") {
                if (!number(val, at, 0, 3600, c.consentDelay)) return false;
            } else if (key == "remember") {
                if (!boolean(val, at, c.rememberConsent)) return false;
            } else {
                return unknown("consent", key, "mode, answer, delay, remember");
            }
        }
        return true;
    }

    // "viewer" queues viewer behaviours; any other key is taken as the name of an ad kind and its
    // array as that kind's next load outcomes. {"interstitial": ["fill", "fail"]} becomes one
    // entry, interstitial with true, false.
    bool script(const Json& v, Script& s) {
        if (!object(v, "script")) return false;
        for (const auto& [key, val] : v.items()) {
            const std::string at = "script." + key;
            if (!val.is_array()) return fail(at, std::string("expected an array, found ") + val.type_name());
            if (key == "viewer") {
                for (const auto& e : val) {
                    const auto w = e.is_string() ? viewerFromString(e.get<std::string>()) : std::nullopt;
                    if (!w) return fail(at, "every entry must be one of watch, close, skip, fail, wait");
                    s.viewers.push_back(*w);
                }
                continue;
            }
            std::vector<bool> outcomes;
            for (const auto& e : val) {
                // Comparing a JSON value with text is simply false when the value isn't a string,
                // so a number here ends in the error too.
                if (e == "fill") outcomes.push_back(true);
                else if (e == "fail") outcomes.push_back(false);
                else return fail(at, "every entry must be \"fill\" or \"fail\"");
            }
            s.loads.emplace_back(key, std::move(outcomes));
        }
        return true;
    }

    bool top(const Json& doc, NetworkConfig& c, Script& s) {
        if (!doc.is_object()) return fail("top level", std::string("expected an object, found ") + doc.type_name());
        // nlohmann::json keeps object keys sorted, so the keys are visited alphabetically and not
        // as written: with both "latency" and "seed" bad, the error names "latency".
        for (const auto& [key, val] : doc.items()) {
            if (key == "seed") {
                // Parsed whole numbers of 0 or more are held as unsigned, but a value built in
                // code may be signed, hence the second test. A fraction such as 7.5 fails both.
                if (!val.is_number_unsigned() && !(val.is_number_integer() && val.get<std::int64_t>() >= 0))
                    return fail("seed", "expected a whole number of 0 or more");
                c.seed = val.get<std::uint64_t>();
            } else if (key == "fillRate") {
                if (!number(val, key, 0, 1, c.defaults.fillRate)) return false;
            } else if (key == "latency") {
                if (!number(val, key, 0, 3600, c.defaults.latency)) return false;
            } else if (key == "kinds") {
                if (!object(val, key)) return false;
                for (const auto& [name, kv] : val.items()) {
                    // Starts from the kind's earlier entry, or from the defaults when it has none,
                    // so {"banner": {"fillRate": 0.5}} leaves the banner's latency at what it
                    // started with.
                    KindConfig k = c.kind(name);
                    if (!kind(kv, "kinds." + name, k)) return false;
                    c.kinds.insert_or_assign(name, k);
                }
            } else if (key == "viewer") {
                const auto w = val.is_string() ? viewerFromString(val.get<std::string>()) : std::nullopt;
                if (!w) return fail(key, "must be one of watch, close, skip, fail, wait");
                c.viewer = *w;
            } else if (key == "advertSeconds") {
                if (!number(val, key, 0, 3600, c.advertSeconds)) return false;
            } else if (key == "leaveAfter") {
                if (!number(val, key, 0, 3600, c.leaveAfter)) return false;
            } else if (key == "video") {
                if (!video(val, c)) return false;
            } else if (key == "consent") {
                if (!consent(val, c)) return false;
            } else if (key == "script") {
                if (!script(val, s)) return false;
            } else {
                return unknown("", key,
                               "seed, fillRate, latency, kinds, viewer, advertSeconds, leaveAfter, video, consent, script");
            }
        }
        return true;
    }
};

}  // namespace

// These words are also what viewerFromString accepts, so changing one changes the configuration
// format. The last return covers a value outside the enumerators.
const char* toString(Viewer v) {
    switch (v) {
        case Viewer::Watch: return "watch";
        case Viewer::Close: return "close";
        case Viewer::Skip: return "skip";
        case Viewer::Fail: return "fail";
        case Viewer::Wait: return "wait";
    }
    return "watch";
}

// Tries each enumerator against toString, so the match is exact and case counts. A new Viewer has
// to be added to this list as well as to the switch.
std::optional<Viewer> viewerFromString(std::string_view s) {
    for (Viewer v : {Viewer::Watch, Viewer::Close, Viewer::Skip, Viewer::Fail, Viewer::Wait})
        if (s == toString(v)) return v;
    return std::nullopt;
}

// Returns a reference into this object. Applying a configuration replaces the map, so the
// reference must not be kept across that. The map's std::less<> allows the lookup without building
// a string.
const KindConfig& NetworkConfig::kind(std::string_view name) const {
    const auto it = kinds.find(name);
    return it == kinds.end() ? defaults : it->second;
}

bool applyConfigJson(std::string_view jsonText, NetworkConfig& config, Script* script, std::string& error) {
    // The false turns exceptions off: bad text comes back as a discarded value, tested next.
    const Json doc = Json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) {
        error = "ads config: not valid JSON";
        return false;
    }
    return applyConfigObject(doc, config, script, error);
}

bool applyConfigObject(const Json& doc, NetworkConfig& config, Script* script, std::string& error) {
    // All reading goes into `next` and `s`, so a failure at the last key still leaves the caller's
    // configuration and script untouched.
    NetworkConfig next = config;
    Script s;
    Reader r{error};
    if (!r.top(doc, next, s)) return false;
    config = std::move(next);
    // On success the caller's script is replaced even when the object had no "script" key, and is
    // then empty. With a null pointer the script entries are still checked, then dropped.
    if (script) *script = std::move(s);
    return true;
}

}  // namespace sdk
