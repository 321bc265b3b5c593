// Automation commands about time and the frame loop: step, run, until, time; scene loads; the
// shared random generator; the log and event records; quit.
#include <algorithm>
#include <cmath>

#include "app/protocol/automation_command.h"
#include "engine/core/engine.h"
#include "engine/core/quote.h"

namespace app::automation {

namespace {

/// Enough for a scene load and an intro animation; a client waiting longer says so with "frames".
constexpr std::int64_t kUntilDefaultFrames = 600;

void step(Context& ctx, const Request& r, Json& reply) {
    reply["frames"] = ctx.step(r.optInteger("frames", 1, 0, kMaxFrames));
    ctx.addTime(reply);
}

void run(Context& ctx, const Request& r, Json& reply) {
    const double seconds = r.number("seconds");
    if (seconds <= 0) r.fail("\"seconds\" must be more than 0, got " + r.json()["seconds"].dump());
    // Real time advances by the fixed headless step each frame; a part-frame rounds to the nearest.
    const double perFrame = ctx.engine.config().fixedFrameSeconds;
    const double frames = std::max(1.0, std::round(seconds / perFrame));
    if (frames > static_cast<double>(kMaxFrames))
        r.fail("at most " + std::to_string(kMaxFrames) + " frames at a time (" +
               std::to_string(static_cast<double>(kMaxFrames) * perFrame) + " s)");
    reply["frames"] = ctx.step(static_cast<std::int64_t>(frames));
    ctx.addTime(reply);
}

void until(Context& ctx, const Request& r, Json& reply) {
    // The condition may sit in the request itself or in "condition".
    const Json& condition = r.has("condition") ? r.required("condition") : r.json();
    checkCondition(r, condition);
    const std::int64_t limit = r.optInteger("frames", kUntilDefaultFrames, 1, kMaxFrames);
    std::int64_t stepped = 0;
    bool holds = conditionHolds(ctx, r, condition);
    while (!holds && stepped < limit && !ctx.engine.quitRequested()) {
        ctx.frame();
        ++stepped;
        holds = conditionHolds(ctx, r, condition);
    }
    reply["frames"] = stepped;
    ctx.addTime(reply);
    if (holds) return;
    if (stepped < limit) r.fail("the game quit after " + std::to_string(stepped) + " frames, before the condition held");
    r.fail("the condition did not hold within " + std::to_string(limit) + " frames");
}

void time(Context& ctx, const Request&, Json& reply) {
    ctx.addTime(reply);
    const engine::Clock& c = ctx.engine.clock();
    reply["deltaTime"] = c.deltaTime;
    reply["timeSinceLevelLoad"] = c.timeSinceLevelLoad;
}

void addScene(Context& ctx, Json& reply) {
    const engine::SceneManager& s = ctx.engine.scenes();
    reply["name"] = s.activeName();
    reply["index"] = s.activeIndex();
}

std::string buildList(const engine::SceneManager& s) {
    std::string out;
    for (const auto& n : s.buildList()) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "the build list is empty" : "build list: " + out;
}

void scene(Context& ctx, const Request&, Json& reply) {
    addScene(ctx, reply);
    reply["pending"] = ctx.engine.scenes().loadPending();
    reply["scenes"] = ctx.engine.scenes().buildList();
}

void load(Context& ctx, const Request& r, Json& reply) {
    engine::SceneManager& scenes = ctx.engine.scenes();
    const int loadsBefore = scenes.loadCount();
    std::string wanted;
    if (r.has("name")) {
        wanted = r.string("name");
        if (scenes.buildIndexOf(wanted) < 0) r.fail(engine::quote(wanted) + " is not a scene of the build list (" + buildList(scenes) + ")");
        (void)scenes.loadScene(wanted);
    } else if (r.has("index")) {
        const auto count = static_cast<std::int64_t>(scenes.buildList().size());
        if (count == 0) r.fail("the build list is empty");
        const auto index = r.integer("index", 0, count - 1);
        wanted = scenes.buildList()[static_cast<std::size_t>(index)];
        (void)scenes.loadScene(static_cast<int>(index));
    } else {
        r.fail("needs \"name\" (a scene of the build list) or \"index\"");
    }
    // As the game would: the load happens at the end of the frame, and the reply sees its result.
    ctx.step(1);
    ctx.addTime(reply);
    addScene(ctx, reply);
    failUnlessLoaded(ctx, r, wanted, loadsBefore);
}

void random(Context& ctx, const Request& r, Json& reply) {
    const Json& values = r.required("values");
    if (!values.is_array() || values.empty()) r.fail("\"values\" must be a non-empty array of numbers, e.g. [3, 0.5]");
    // Each draw also refuses a value outside the range it asks for (the log says so).
    for (std::size_t i = 0; i < values.size(); ++i) (void)toFloat(r, values[i], "\"values\"[" + std::to_string(i) + "]");
    for (const auto& v : values) ctx.engine.random().queue(v.get<double>());
    reply["queued"] = ctx.engine.random().queued();
}

void log(Context& ctx, const Request&, Json& reply) {
    Json lines = Json::array();
    for (const auto& l : ctx.engine.log().take())
        lines.push_back(Json{{"level", l.level == engine::LogLevel::Error ? "error" : "info"}, {"text", l.text}});
    reply["lines"] = std::move(lines);
}

void events(Context& ctx, const Request&, Json& reply) {
    Json out = Json::array();
    for (const auto& e : ctx.engine.events().take()) {
        Json j = Json::object();
        j["frame"] = e.frame;
        j["kind"] = e.kind;
        // An advert event has a kind of its own (banner, interstitial, rewarded): it is answered as
        // "adKind" so the event's kind ("requested", "shown") stays readable. Any other field named
        // like a reply member gets "field" in front.
        const bool advert = std::any_of(e.fields.begin(), e.fields.end(), [](const auto& f) { return f.first == "network"; });
        for (const auto& [k, v] : e.fields) {
            std::string key = k;
            if (key == "frame" || key == "kind") {
                key[0] = static_cast<char>(key[0] - 'a' + 'A');
                key.insert(0, advert ? "ad" : "field");
            }
            std::visit([&](const auto& x) { j[key] = x; }, v);
        }
        out.push_back(std::move(j));
    }
    reply["events"] = std::move(out);
}

void quit(Context& ctx, const Request&, Json& reply) {
    ctx.engine.requestQuit();
    ctx.addTime(reply);
}

constexpr Command kClockCommands[] = {
    {"step", step, "frames"},
    {"run", run, "seconds"},
    {"until", until, "condition frames active gone text equals field scene"},
    {"time", time},
    {"load", load, "name index"},
    {"scene", scene},
    {"random", random, "values"},
    {"log", log},
    {"events", events},
    {"quit", quit},
};

}  // namespace

std::span<const Command> clockCommands() { return kClockCommands; }

void failUnlessLoaded(Context& ctx, const Request& r, const std::string& wanted, int loadsBefore) {
    const engine::SceneManager& scenes = ctx.engine.scenes();
    if (scenes.loadCount() != loadsBefore) return;
    // The scene manager keeps why (file, object path, field), whatever the log said since.
    const std::string why = scenes.loadPending()            ? "no frame ran to carry the load out (the game is quitting)"
                            : !scenes.lastLoadError().empty() ? scenes.lastLoadError()
                                                              : "the load was replaced by another before the frame ended";
    r.fail("scene " + engine::quote(wanted) + " did not load: " + why);
}

}  // namespace app::automation
