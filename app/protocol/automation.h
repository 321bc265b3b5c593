#pragma once
// Automation: the JSON-lines protocol a test or a tool uses to drive the game. One request line in,
// one reply line out; commands run on the main thread between frames and the game advances only
// when a command steps it, so a client never races the clock. The stdin loop and --script feed
// this class; tests drive it in-process. A bad line answers {"ok":false,"error":...} and the game
// goes on. Cost: a step costs its frames; every other command is a lookup plus building the reply.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace app {

class Automation {
public:
    /// Drives `engine` (and the current settings store, when one is set). `frame` runs one frame
    /// of the fixed step; by default engine.frame(), the program passes one that also serves its window.
    /// `beforeCapture` runs before a screenshot is taken: a program that draws only its captures
    /// draws the frame there.
    explicit Automation(engine::Engine& engine, std::function<void()> frame = {},
                        std::function<void()> beforeCapture = {});
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    /// Handles one request line and answers one reply line (JSON, no newline).
    [[nodiscard]] std::string handle(std::string_view line);

    /// True once a `quit` command (or the game) asked the program to end.
    [[nodiscard]] bool quitRequested() const;

    /// The commands this build answers, comma-separated (error replies list them).
    [[nodiscard]] std::string commandList() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
