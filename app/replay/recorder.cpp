/*
 * Writes a running game out as a recording, by way of one buffer that flush() adds to the checksum
 * and hands to the file. The calls follow an order: create(), then begin() before the first scene,
 * then frameBegins(), platformMessages() and frameEnded() for each frame, with command() for
 * requests, and finish() last. Once the file is open, trouble does not stop the run: failed writes
 * and contents a replay refuses are remembered, and finish() reports them.
 */
#include "app/replay/recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/replay/version.h"
#include "engine/content/library.h"
#include "engine/os/data_folders.h"
#include "engine/os/platform.h"
#include "engine/store/settings.h"

namespace app {

namespace {
/// Reserved up front so a frame never grows the buffer; written out at three quarters full.
constexpr std::size_t kBufferBytes = 1 << 20;
// 786,432 of 1,048,576 bytes. The size is tested after records are appended, so the remaining
// 262,144 bytes are the room for what one frame adds.
constexpr std::size_t kFlushAt = kBufferBytes / 4 * 3;
}  // namespace

// An existing file is emptied at once, but the header goes into the buffer first, so it reaches
// both the file and the checksum with the first flush().
std::unique_ptr<Recorder> Recorder::create(const std::filesystem::path& file, std::string* error) {
    std::unique_ptr<Recorder> r(new Recorder());
    r->file_ = std::fopen(file.c_str(), "wb");
    if (!r->file_) {
        if (error) *error = "cannot write the recording '" + file.string() + "': " + std::strerror(errno);
        return nullptr;
    }
    r->path_ = file;
    r->buffer_.reserve(kBufferBytes);
    ByteWriter w{r->buffer_};
    r->buffer_.insert(r->buffer_.end(), std::begin(kRecordingMagic), std::end(kRecordingMagic));
    w.put(kRecordingVersion);
    return r;
}

// After finish() both pointers are null and nothing happens here. Without it, buffered bytes are
// dropped, the file gets no end record or checksum, and the program must still be alive.
Recorder::~Recorder() {
    if (program_) program_->setFrameTap(nullptr);
    if (program_) program_->engine().removeModule(this);
    if (file_) std::fclose(file_);
}

void Recorder::begin(GameRun& program, RecordingStart start) {
    program_ = &program;
    // Zero selects the default; it must not stay zero, since frameEnded() divides by it.
    every_ = start.checkpointFrames = start.checkpointFrames ? start.checkpointFrames : kCheckpointFrames;
    start.screenWidth = screenWidth_ = engine::os::screenWidth();
    start.screenHeight = screenHeight_ = engine::os::screenHeight();
    start.frameSeconds = program.engine().config().fixedFrameSeconds;
    start.version = version();
    ByteWriter w{buffer_};
    w.put('S');
    w.put(start.seed);
    w.text(start.scene);
    if (start.ads.size() > kMaxRecordedText) unreplayable("--ads settings longer than a recording holds");
    w.text(start.ads);
    w.put(static_cast<std::uint8_t>(start.window));
    w.put(start.screenWidth);
    w.put(start.screenHeight);
    w.put(start.frameSeconds);
    w.put(start.checkpointFrames);
    w.text(start.version);
    const engine::Settings& s = program.settings();
    const auto keys = s.keys();
    // The count precedes the entries, so it takes a pass of its own. Both loops must leave out the
    // same keys, those without a kind, or a reader would lose its place.
    std::uint32_t count = 0;
    for (const auto& k : keys) count += s.kindOf(k).has_value();
    w.put(count);
    for (const auto& k : keys) {
        const auto kind = s.kindOf(k);
        if (!kind) continue;
        w.text(k);
        switch (*kind) {
            case engine::Settings::Kind::Int:
                w.put(std::uint8_t{0});
                w.put(static_cast<std::int32_t>(s.getInt(k, 0)));
                break;
            case engine::Settings::Kind::Float:
                w.put(std::uint8_t{1});
                w.put(s.getFloat(k, 0.f));
                break;
            case engine::Settings::Kind::String: {
                w.put(std::uint8_t{2});
                const std::string text = s.getString(k, {});
                if (text.size() > kMaxRecordedText) unreplayable("the stored value of '" + k + "' is longer than a recording holds");
                w.text(text);
                break;
            }
        }
    }
    start.files = keptDataFiles(engine::os::userDataFolder());
    w.put(static_cast<std::uint32_t>(start.files.size()));
    for (const StoredFile& f : start.files) {
        w.text(f.path);
        w.text(f.contents);
    }
    // Of the input-tap phase, the last of the platform messages: it sees what every backend queued.
    program.engine().addModule(this);
    program.setFrameTap(this);
    flush();
}

void Recorder::command(std::string_view line) {
    if (line.size() > kMaxRecordedText)
        unreplayable("a request of " + std::to_string(line.size()) + " bytes is longer than a recording holds (" +
                     std::to_string(kMaxRecordedText >> 20) + " MiB)");
    ByteWriter w{buffer_};
    w.put('C');
    w.text(line);
    if (buffer_.size() >= kFlushAt) flush();
}

void Recorder::frameBegins(double realDelta) {
    // Negated so that a NaN is caught too. The frame has not run yet, hence the + 1 below: with
    // frameCount at 41 the message names frame 42.
    if (!(realDelta > 0 && realDelta <= kMaxFrameSeconds) && unreplayable_.empty()) [[unlikely]] {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", realDelta);
        unreplayable("frame " + std::to_string(program_->engine().clock().frameCount + 1) + " took " + seconds +
                     " s (did the machine sleep?), longer than a replay plays a frame");
    }
    ByteWriter w{buffer_};
    w.put('F');
    w.put(realDelta);
}

// Must run after frameBegins() has written the 'F' record. That record holds no event count; the
// events belong to the frame by following it.
void Recorder::platformMessages() {
    ByteWriter w{buffer_};
    for (const engine::Input::Event& e : program_->engine().input().queuedEvents()) {
        w.put('I');
        w.put(static_cast<std::uint8_t>(e.kind));
        w.put(e.code);
        w.put(static_cast<std::uint8_t>(e.down));
        w.put(static_cast<std::uint8_t>(e.hasButton));
        w.put(e.position.x);
        w.put(e.position.y);
    }
    const int width = engine::os::screenWidth(), height = engine::os::screenHeight();
    if (width != screenWidth_ || height != screenHeight_) {
        screenWidth_ = width;
        screenHeight_ = height;
        w.put('W');
        w.put(static_cast<std::int32_t>(width));
        w.put(static_cast<std::int32_t>(height));
    }
}

void Recorder::frameEnded() {
    // The count includes the frame just run: with every_ at 60, checkpoints follow frames 60, 120
    // and so on.
    if (program_->engine().clock().frameCount % every_ == 0) checkpoint('H');
    if (buffer_.size() >= kFlushAt) flush();
}

void Recorder::checkpoint(char type) {
    engine::Engine& e = program_->engine();
    const std::uint64_t total = hasher_.hash(e, engine::trySettings());
    ByteWriter w{buffer_};
    w.put(type);
    w.put(static_cast<std::uint64_t>(e.clock().frameCount));
    w.put(total);
    w.put(static_cast<std::uint32_t>(hasher_.parts().size()));
    // Part names point into the hasher and hold until its next hash(), so they are written to the
    // buffer right away.
    for (const StatePart& p : hasher_.parts()) {
        w.put(static_cast<std::uint8_t>(p.depth));
        w.text(p.name);
        w.put(p.hash);
    }
}

void Recorder::content() {
    const engine::content::Library& library = engine::content::Library::of(program_->engine());
    const std::vector<std::string> files(library.filesRead().begin(), library.filesRead().end());
    std::string why;
    const std::uint64_t digest = contentDigest(library.folder(), files, &why);
    // A digest of 0 stands for failure. The record is written all the same, which keeps its
    // layout.
    if (digest == 0) unreplayable(why);
    ByteWriter w{buffer_};
    w.put('D');
    w.put(static_cast<std::uint32_t>(files.size()));
    for (const std::string& f : files) w.text(f);
    w.put(digest);
}

void Recorder::unreplayable(std::string why) {
    if (unreplayable_.empty()) unreplayable_ = std::move(why);
}

void Recorder::flush() {
    if (!file_ || buffer_.empty()) return;
    checksum_.bytes(buffer_.data(), buffer_.size());
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
}

bool Recorder::finish(std::string* error) {
    // A second call repeats the verdict without writing again, and leaves *error alone.
    if (finished_) return !failed_ && unreplayable_.empty();
    finished_ = true;
    if (program_) {
        // The end record must be the last one, so the content record goes before it. Both need the
        // program, which is let go afterwards.
        content();
        checkpoint('E');
        program_->setFrameTap(nullptr);
        program_->engine().removeModule(this);
        program_ = nullptr;
    }
    flush();
    // Taken after the last flush() and written straight to the file, since the sum does not cover
    // itself.
    const std::uint64_t sum = checksum_.get();
    if (file_ && std::fwrite(&sum, 1, sizeof sum, file_) != sizeof sum) failed_ = true;
    // Closing can bring out a write error that stdio's own buffering had held back.
    if (file_ && std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (failed_) {
        if (error) *error = "the recording '" + path_.string() + "' could not be written in full (is the disk full?)";
        return false;
    }
    if (!unreplayable_.empty()) {
        if (error) *error = "the recording '" + path_.string() + "' was written, but a replay refuses it: " + unreplayable_;
        return false;
    }
    return true;
}

}  // namespace app
