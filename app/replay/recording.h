#pragma once
// Recording files: everything from outside that reached the game in one run, so the run can be
// played again exactly. A compact little-endian binary file:
//
//   "TOVRNREC"  8 bytes, then u32 format version (kRecordingVersion; read back to
//               kOldestRecordingVersion)
//   records, each one type byte and its fields:
//     'S' start      u64 seed, str first scene ("" for build index 0),
//                    str --ads changes, u8 window behaviour (1 when it ran in a window), i32 screen
//                    width, i32 height, f64 headless frame step, u32 checkpoint interval (frames),
//                    str build version, u32 store keys, each: str key, u8 kind (0 int, 1 float,
//                    2 text), i32 | f32 | str value; u32 data files, each: str path (relative to
//                    the user data folder), str contents — the files beside the store that the
//                    game itself writes and reads back, by name (the remembered consent answer)
//     'F' frame      f64 real delta (seconds; the window's wall clock or the headless step)
//     'I' input      u8 kind (0 key, 1 pointer, 2 stick/trigger axis, 3 controller button, 4 let go of
//                    everything: the window lost focus), u8 code, u8 down, u8 pointer button given,
//                    f32 x, f32 y — an event the frame before it applied, in order
//     'W' screen     i32 width, i32 height — the screen size changed during the frame before it
//     'C' command    str automation request line, run between frames
//     'H' checkpoint u64 frame, u64 state hash, u32 parts, each: u8 depth, str name, u64 hash
//     'D' content    u32 files, each: str path (relative to the content folder, '/'-separated), then
//                    u64 content digest of those files (contentDigest) — the content the run read:
//                    build.json, ads.json when there is one, every scene and template loaded. Once,
//                    just before the end record
//     'E' end        as 'H', for the state when the run ended; the last record
//   u64 FNV-1a checksum of every byte before it.
// str is a u32 length and that many bytes. The file holds seed, the store's starting contents, per
// frame its delta and what came in, and the content it read; a replay reads the whole file and
// checks its version and the digest of that content before playing any of it. Content the run did
// not read (another level's scene) can change without the recording noticing, as it should. The recorder writes whole records to
// the file, so a run that did not finish leaves a file that ends between two records.
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace app {

static_assert(std::endian::native == std::endian::little, "recordings are written in the machine's byte order");

inline constexpr char kRecordingMagic[8] = {'T', 'O', 'V', 'R', 'N', 'R', 'E', 'C'};
/// The format this build writes. 4 added no record: version 3 files can hold touch events (kind 5
/// and 6) that builds of that version from before them read as damage, so files with them carry a
/// number those builds refuse by name.
inline constexpr std::uint32_t kRecordingVersion = 4;
/// The oldest format this build reads; from it to kRecordingVersion the layout is the same.
inline constexpr std::uint32_t kOldestRecordingVersion = 3;
/// Frames between state checkpoints in a recording: a mismatch is found within this many frames.
inline constexpr std::uint32_t kCheckpointFrames = 30;

/// A digest of the content files `files` of `folder` (relative paths, as a 'D' record lists them), by
/// path and bytes, in the order given. Answers 0 with `error` set when one cannot be read. Cost: reads
/// every file named.
[[nodiscard]] std::uint64_t contentDigest(const std::filesystem::path& folder, const std::vector<std::string>& files,
                                          std::string* error = nullptr);

/// The content a run read ('D').
struct RecordedContent {
    std::vector<std::string> files;
    std::uint64_t digest = 0;
};

struct StoredSetting {
    std::string key;
    std::uint8_t kind = 0;  // 0 int, 1 float, 2 text
    std::int32_t intValue = 0;
    float floatValue = 0.f;
    std::string text;
};

struct StoredFile {
    /// Relative to the user data folder, '/'-separated, never leaving it.
    std::string path;
    std::string contents;
};

/// The most a recording can be: far more than hours of play (a driven minute is about 250 KB).
inline constexpr std::uint64_t kMaxRecordingBytes = 256ull << 20;
/// The longest frame a recording holds: a real frame, even one the machine stalled in, is shorter.
inline constexpr double kMaxFrameSeconds = 60.0;
/// The longest text (a request line, a stored value, a kept file) a recording holds.
inline constexpr std::uint32_t kMaxRecordedText = 16u << 20;

/// The largest data file a recording keeps; a bigger file of that name is not one the game wrote.
inline constexpr std::uintmax_t kKeptFileBytes = 64 * 1024;
/// The files of the user data folder `folder` a recording keeps, in path order: only those the game
/// itself writes there and reads back, by name (the remembered tracking-consent answer), each when
/// it is a regular file (not a link) of at most kKeptFileBytes. The store travels as its keys;
/// screenshots and anything else in the folder are never kept.
[[nodiscard]] std::vector<StoredFile> keptDataFiles(const std::filesystem::path& folder);

struct RecordingStart {
    std::uint64_t seed = 1;
    std::string scene;
    std::string ads;
    bool window = false;
    std::int32_t screenWidth = 1280;
    std::int32_t screenHeight = 720;
    double frameSeconds = 1.0 / 60.0;
    std::uint32_t checkpointFrames = kCheckpointFrames;
    std::string version;
    std::vector<StoredSetting> store;
    std::vector<StoredFile> files;
};

/// A recording read whole and checked: every record well formed, the end record there, the checksum
/// right. The replay walks `steps` in order.
struct RecordedFrame {
    double delta = 0;
    std::uint32_t firstEvent = 0, eventCount = 0;
    /// The screen size the frame changed to, when it did (width < 0: unchanged).
    std::int32_t screenWidth = -1, screenHeight = -1;
};
struct RecordedPart {
    int depth = 0;
    std::string name;
    std::uint64_t hash = 0;
};
struct RecordedCheckpoint {
    std::int64_t frame = 0;
    std::uint64_t hash = 0;
    std::vector<RecordedPart> parts;
};
struct RecordedEvent {
    std::uint8_t kind = 0, code = 0;
    bool down = false, hasButton = false;
    float x = 0, y = 0;
};
struct Recording {
    enum class StepKind : std::uint8_t { Frame, Command, Checkpoint };
    struct Step {
        StepKind kind;
        std::uint32_t index;
    };
    RecordingStart start;
    std::vector<Step> steps;
    std::vector<RecordedFrame> frames;
    std::vector<RecordedEvent> events;
    std::vector<std::string> commands;
    std::vector<RecordedCheckpoint> checkpoints;
    RecordedContent content;
    RecordedCheckpoint end;
};

/// Reads and checks `file`: a regular file of at most kMaxRecordingBytes (a folder, a pipe or a
/// device is refused before a byte is read). False with *error saying what is wrong with it (not a
/// recording, another format version, cut short, damaged), and where.
[[nodiscard]] bool readRecording(const std::filesystem::path& file, Recording& out, std::string* error);

/// Little-endian appends to a byte buffer; no allocation while the buffer has room.
struct ByteWriter {
    std::vector<unsigned char>& out;
    template <class T>
    void put(T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        out.insert(out.end(), p, p + sizeof v);
    }
    void text(std::string_view s) {
        put(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
};

/// Bounds-checked reads; every read past the end answers false and stays false.
class ByteReader {
public:
    ByteReader(const unsigned char* data, std::size_t size) : p_(data), end_(data + size), begin_(data) {}
    template <class T>
    bool get(T& v) {
        if (static_cast<std::size_t>(end_ - p_) < sizeof v) return fail();
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return true;
    }
    bool text(std::string& s) {
        std::uint32_t n = 0;
        if (!get(n) || static_cast<std::size_t>(end_ - p_) < n) return fail();
        s.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return true;
    }
    bool skipText() {
        std::uint32_t n = 0;
        if (!get(n) || static_cast<std::size_t>(end_ - p_) < n) return fail();
        p_ += n;
        return true;
    }
    [[nodiscard]] std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
    [[nodiscard]] std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    [[nodiscard]] bool ok() const { return ok_; }
    void seek(std::size_t offset) { p_ = begin_ + offset; }

private:
    bool fail() {
        ok_ = false;
        p_ = end_;
        return false;
    }
    const unsigned char* p_;
    const unsigned char* end_;
    const unsigned char* begin_;
    bool ok_ = true;
};

}  // namespace app
