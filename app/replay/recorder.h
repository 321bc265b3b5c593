#pragma once
// Recorder: writes a recording (app/recording.h) while the game runs. It sees each frame's delta
// and, as the last module of the frame's platform messages, the input events that frame applies;
// the runners hand it every automation request before it runs. Cost per frame: a few appends to a
// buffer reserved up front (no heap allocation), a state hash every kCheckpointFrames frames, and a
// write to the file when the buffer is three quarters full. At the end it notes the content files
// the run read, with their digest.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/replay/game_run.h"
#include "app/replay/recording.h"
#include "app/protocol/state_hash.h"
#include "engine/core/engine.h"

namespace app {

class Recorder final : public engine::Module, public FrameTap {
public:
    /// Creates (or replaces) `file`; null with *error set when it cannot be written.
    [[nodiscard]] static std::unique_ptr<Recorder> create(const std::filesystem::path& file, std::string* error);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// Writes the start record (`start` plus the store's contents and the screen size now) and joins
    /// `program`'s frames. Called before the first scene loads.
    void begin(GameRun& program, RecordingStart start);
    /// An automation request line, about to run.
    void command(std::string_view line);
    /// Writes the end record and the checksum and closes the file. False with *error set when any
    /// write failed (the file is then incomplete and a replay refuses it), or when the run held
    /// something a replay refuses (a frame longer than kMaxFrameSeconds, a text longer than
    /// kMaxRecordedText), which it names.
    bool finish(std::string* error);

    void frameBegins(double realDelta) override;
    void frameEnded() override;
    void platformMessages() override;

private:
    Recorder() : engine::Module(engine::ModulePhase::InputTap) {}
    void checkpoint(char type);
    /// The content record: the files the run's content library read, and their digest.
    void content();
    void flush();
    /// Remembers the first thing that makes the file one a replay refuses.
    void unreplayable(std::string why);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::vector<unsigned char> buffer_;
    Fnv64 checksum_;
    GameRun* program_ = nullptr;
    StateHasher hasher_;
    std::uint32_t every_ = kCheckpointFrames;
    int screenWidth_ = -1, screenHeight_ = -1;
    bool failed_ = false;
    std::string unreplayable_;
    bool finished_ = false;
};

}  // namespace app
