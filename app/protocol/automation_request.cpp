// Argument access for automation commands, and the shared stepping helper.
#include <cmath>
#include <limits>

#include "app/protocol/automation_command.h"
#include "engine/core/engine.h"
#include "engine/core/quote.h"

namespace app::automation {

// Always throws, and the helpers here rely on it: they go on to use a value right after the check
// that calls it. The message can quote client input, so control characters are escaped first.
void Request::fail(const std::string& what) const { throw CommandError(engine::escapeControl(cmd_ + ": " + what)); }

// Only absence fails; a key set to null counts as present and is left to the caller's type check.
// The reference points into the request's own JSON and must not outlive it.
const Json& Request::required(const char* key) const {
    auto it = json_.find(key);
    if (it == json_.end()) fail(std::string("missing argument \"") + key + "\"");
    return *it;
}

std::string Request::string(const char* key) const {
    const Json& v = required(key);
    if (!v.is_string()) fail(std::string("\"") + key + "\" must be a string, got " + v.dump());
    return v.get<std::string>();
}

// Optional covers absence only: a key that is present with the wrong type still fails instead of
// giving nullopt.
std::optional<std::string> Request::optString(const char* key) const {
    if (!has(key)) return std::nullopt;
    return string(key);
}

std::int64_t Request::integer(const char* key, std::int64_t min, std::int64_t max) const {
    const Json& v = required(key);
    auto outOfRange = [&] {
        fail(std::string("\"") + key + "\" must be from " + std::to_string(min) + " to " + std::to_string(max) +
             ", got " + v.dump());
    };
    std::int64_t n = 0;
    if (v.is_number_unsigned()) {
        // Compared while still unsigned, because a value of 2^63 or more would turn negative in
        // the cast and be judged as the wrong number.
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) outOfRange();
        n = static_cast<std::int64_t>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        // Unsigned values were taken by the branch above, so what arrives here already fits the
        // signed type.
        n = v.get<std::int64_t>();
    } else if (v.is_number_float() && std::isfinite(v.get<double>()) && v.get<double>() == std::floor(v.get<double>()) &&
               std::fabs(v.get<double>()) < 9e15) {
        n = static_cast<std::int64_t>(v.get<double>());  // 3.0 from a client that writes every number as a float
    } else {
        fail(std::string("\"") + key + "\" must be a whole number, got " + v.dump());
    }
    if (n < min || n > max) outOfRange();
    return n;
}

// The fallback is returned as it is, without a check against min and max.
std::int64_t Request::optInteger(const char* key, std::int64_t fallback, std::int64_t min, std::int64_t max) const {
    return has(key) ? integer(key, min, max) : fallback;
}

double Request::number(const char* key) const {
    const Json& v = required(key);
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        fail(std::string("\"") + key + "\" must be a number, got " + v.dump());
    return v.get<double>();
}

// The range is checked in double before narrowing, since converting a double beyond the float
// range is undefined. 1e39 is refused here, while 0.1 is simply rounded to the nearest float.
float toFloat(const Request& r, const Json& v, const std::string& what) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        r.fail(what + " must be a number, got " + v.dump());
    if (std::fabs(v.get<double>()) > kMax)
        r.fail(what + " must be from -3.4e38 to 3.4e38 (a float), got " + v.dump());
    return static_cast<float>(v.get<double>());
}

float Request::floatNumber(const char* key) const { return toFloat(*this, required(key), std::string("\"") + key + "\""); }

bool Request::optBool(const char* key, bool fallback) const {
    if (!has(key)) return fallback;
    const Json& v = json_.at(key);
    if (!v.is_boolean()) fail(std::string("\"") + key + "\" must be true or false, got " + v.dump());
    return v.get<bool>();
}

// A frame function that has been set replaces engine.frame() entirely, so it has to run the
// engine's frame itself if one is wanted.
void Context::frame() {
    if (runFrame_) runFrame_();
    else engine.frame();
}

// Returns the frames actually run, which can be fewer than asked: a quit requested during the
// third of ten frames gives 3. A count of zero or less runs none.
std::int64_t Context::step(std::int64_t frames) {
    std::int64_t done = 0;
    while (done < frames && !engine.quitRequested()) {
        frame();
        ++done;
    }
    return done;
}

void Context::addTime(Json& reply) const {
    const engine::Clock& c = engine.clock();
    reply["frame"] = c.frameCount;
    reply["time"] = c.time;
    reply["realtime"] = c.realtimeSinceStartup;
    reply["timeScale"] = c.timeScale;
}

engine::SceneObject& Context::object(const Request& r, const char* key) const {
    const std::string path = r.string(key);
    engine::SceneObject* o = engine.world().findPath(path);
    if (!o) r.fail("no object at " + engine::quote(path));
    return *o;
}

}  // namespace app::automation
