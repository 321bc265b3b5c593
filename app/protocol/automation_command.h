#pragma once
// Inside the automation protocol: a request with checked argument access, and the command table.
// Only app/protocol/automation*.cpp and their tests include this (it brings in the JSON library).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace app::automation {

using Json = nlohmann::ordered_json;

/// Thrown by a command to answer {"ok":false,"error":what}; the message already names the command.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One request: its command name and typed access to its arguments. A missing or ill-typed
/// argument throws a CommandError naming the command, the argument and what it should be.
class Request {
public:
    Request(const Json& json, std::string cmd) : json_(json), cmd_(std::move(cmd)) {}
    [[nodiscard]] const std::string& cmd() const { return cmd_; }
    [[nodiscard]] const Json& json() const { return json_; }
    [[nodiscard]] bool has(const char* key) const { return json_.contains(key); }

    [[nodiscard]] const Json& required(const char* key) const;
    [[nodiscard]] std::string string(const char* key) const;
    [[nodiscard]] std::optional<std::string> optString(const char* key) const;
    [[nodiscard]] std::int64_t integer(const char* key, std::int64_t min, std::int64_t max) const;
    [[nodiscard]] std::int64_t optInteger(const char* key, std::int64_t fallback, std::int64_t min, std::int64_t max) const;
    [[nodiscard]] double number(const char* key) const;
    /// A number a float holds (finite, magnitude at most FLT_MAX); anything larger is refused with the range.
    [[nodiscard]] float floatNumber(const char* key) const;
    [[nodiscard]] bool optBool(const char* key, bool fallback) const;

    [[noreturn]] void fail(const std::string& what) const;

private:
    const Json& json_;
    std::string cmd_;
};

/// What every command may use.
class Context {
public:
    Context(engine::Engine& e, std::function<void()> frame, std::function<void()> beforeCapture = {})
        : engine(e), runFrame_(std::move(frame)), beforeCapture_(std::move(beforeCapture)) {}
    engine::Engine& engine;

    /// Runs one frame of the fixed step.
    void frame();
    /// Before a screenshot: the frame it saves is drawn, when the program draws only its captures.
    void beforeCapture() {
        if (beforeCapture_) beforeCapture_();
    }
    /// Runs up to `frames` frames; stops early when the program is asked to quit. Frames run.
    std::int64_t step(std::int64_t frames);
    /// The object at `path` (argument "path"), or a CommandError saying no object is there.
    [[nodiscard]] engine::SceneObject& object(const Request& r, const char* key = "path") const;
    /// Adds frame, time, realtime and timeScale to a reply.
    void addTime(Json& reply) const;

private:
    std::function<void()> runFrame_;
    std::function<void()> beforeCapture_;
};

/// Most frames one command may run, so a typo cannot hang a client for hours.
inline constexpr std::int64_t kMaxFrames = 1'000'000;

/// Requests nest at most this deep (objects and arrays); a deeper one is refused before anything
/// walks it, so no reply or handler recurses without bound.
inline constexpr int kMaxRequestDepth = 32;

using Handler = void (*)(Context&, const Request&, Json& reply);
struct Command {
    const char* name;
    Handler run;
    /// The arguments the command takes besides "cmd" and "id", separated by spaces; any other is
    /// refused with this list. Null or empty: it takes none.
    const char* args = nullptr;
};

/// `v` as a float, or a CommandError through `r` naming `what` and the range when it does not fit.
[[nodiscard]] float toFloat(const Request& r, const Json& v, const std::string& what);

// Command groups, each in the file named for it.
std::span<const Command> clockCommands();     // step, run, until, time, load, scene, random, log, events, quit
std::span<const Command> worldCommands();     // tree, find, key, pointer
std::span<const Command> settingsCommands();  // settings
std::span<const Command> fieldCommands();     // get, set
std::span<const Command> uiCommands();        // tap, text
std::span<const Command> adsCommands();       // ads
std::span<const Command> renderCommands();    // screenshot
std::span<const Command> vehicleCommands();   // drive
std::span<const Command> autopilotCommands(); // autopilot, play
std::span<const Command> hashCommands();      // hash
std::span<const Command> levelCommands();     // levelInfo

/// A group of commands under the name messages give it ("clock" for clockCommands()).
struct CommandGroup {
    const char* name;
    std::span<const Command> commands;
};
/// Every group this build answers, in the order the table lists them.
[[nodiscard]] std::span<const CommandGroup> commandGroups();
/// The commands of `groups`, in order. A name given twice would leave one of the two unreachable:
/// that is a programming error, thrown (std::logic_error) as one line naming the command and both
/// groups, so the program stops when it builds its table rather than answer with the wrong command.
[[nodiscard]] std::vector<Command> commandTable(std::span<const CommandGroup> groups);

/// After the frame that was to carry out the load of `wanted` (asked for when the scene manager had
/// made `loadsBefore` loads): when the scene did not load, fails `r` with the reason the load gave.
void failUnlessLoaded(Context& ctx, const Request& r, const std::string& wanted, int loadsBefore);

/// True when the condition of an `until` request holds now. Throws for a malformed condition.
[[nodiscard]] bool conditionHolds(Context& ctx, const Request& r, const Json& condition);
/// Checks a condition once, before stepping, so a malformed one fails without running frames.
void checkCondition(const Request& r, const Json& condition);

/// The text of the Text component at `path`, for `text` and the text conditions of `until`.
[[nodiscard]] std::string textAt(Context& ctx, const Request& r, const std::string& path);
/// Reads a component field for `get` and the field conditions of `until`.
[[nodiscard]] Json readField(Context& ctx, const Request& r, const std::string& path, const std::string& component,
                             const std::string& field);

}  // namespace app::automation
