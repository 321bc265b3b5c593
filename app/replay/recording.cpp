/*
 * Turns a recording file on disk into a Recording that replay can walk, and hashes and collects
 * the files a run depends on. readRecording loads the bytes through readBounded, checks magic and
 * version, computes the checksum, then lets Parser walk the records through one ByteReader. Parser
 * appends to the caller's Recording as it goes and leaves its reason in the shared `why`: a filled
 * `why` means damage, an empty one means the bytes ran out. readRecording combines that with the
 * checksum result to choose its message. Because the Recording is filled during parsing, its
 * contents count only when readRecording answers true.
 */
#include "app/replay/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/protocol/state_hash.h"
#include "engine/content/content.h"
#include "engine/core/input.h"
#include "sdk/tracking_consent.h"

namespace app {

std::uint64_t contentDigest(const std::filesystem::path& folder, const std::vector<std::string>& files,
                            std::string* error) {
    Fnv64 h;
    for (const auto& n : files) {
        std::ifstream in(folder / n, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that did not open gives an empty string, just as an empty file does, so the
        // stream state has to tell them apart. An empty file is hashed like any other.
        if (!in.is_open() || (!in.good() && !in.eof())) {
            if (error) *error = "cannot read the content file " + (folder / n).string();
            return 0;
        }
        // The name goes in before the bytes, so renaming a file changes the digest even when its
        // contents stay the same. The order of `files` counts too, which is why a replay passes
        // the list exactly as recorded.
        h.text(n);
        h.text(bytes);
    }
    return h.get();
}

std::vector<StoredFile> keptDataFiles(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // What the game writes into the data folder and reads back: the store (kept as its keys) and
    // these. Screenshots are written and never read; anything else there is not the game's.
    static constexpr const char* kGameFiles[] = {sdk::tracking::kRememberedAnswerFile};
    std::vector<StoredFile> out;
    for (const char* name : kGameFiles) {
        const fs::path file = folder / name;
        std::error_code ec;
        // symlink_status looks at the entry itself, so a link shows up as a link and fails the
        // regular-file test below, whatever it points to.
        const fs::file_status st = fs::symlink_status(file, ec);
        // `ec` is tested twice because file_size reports its own failure through it after the
        // first test has passed. A file that is absent is skipped, not reported.
        if (ec || !fs::is_regular_file(st) || fs::file_size(file, ec) > kKeptFileBytes || ec) continue;
        std::ifstream in(file, std::ios::binary);
        StoredFile f;
        f.path = name;
        f.contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The size is tested again on what was really read, since the file can grow between
        // file_size and the read.
        if (in.bad() || f.contents.size() > kKeptFileBytes) continue;
        out.push_back(std::move(f));
    }
    std::sort(out.begin(), out.end(), [](const StoredFile& a, const StoredFile& b) { return a.path < b.path; });
    return out;
}

namespace {

/// A kept file's or a content file's path names a place inside its folder: relative, no "..", no
/// empty part.
bool insideFolder(const std::string& path) {
    // A leading '/' matters because joining a folder with an absolute path drops the folder. A NUL
    // matters because system calls stop at it, so the path opened would be shorter than the one
    // checked.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    // The path is judged part by part, so "a..b" passes while "a/../b" is refused, even though the
    // latter would end up inside. A trailing slash, as in "scenes/", yields an empty last part and
    // is refused as well.
    for (const auto& part : std::filesystem::path(path))
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

const char* recordName(char type) {
    switch (type) {
        case 'S': return "start";
        case 'F': return "frame";
        case 'I': return "input";
        case 'W': return "screen size";
        case 'C': return "request";
        case 'H': return "checkpoint";
        case 'D': return "content";
        case 'E': return "end";
    }
    return "unknown";
}

// %g keeps messages short: 60.0 prints as "60", where std::to_string would give "60.000000". It
// also prints infinities and NaN, which a damaged file can hold, and its longest result fits the
// buffer easily.
std::string formatted(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

/// Reads the records after the header. A failure is either stated damage (`why`) or the bytes
/// running out: between two records (`cutBetween`: a run that did not finish leaves that) or
/// inside one (a damaged length or count, or a copy cut off).
struct Parser {
    ByteReader& in;
    Recording& out;
    std::string& why;
    /// Where the record being read began, and its type.
    std::size_t recordAt = 0;
    char recordType = 0;
    bool cutBetween = false;
    /// The end record is whole and fewer than the checksum's 8 bytes follow it.
    bool checksumCut = false;

    /// Where the reader stopped, for messages.
    [[nodiscard]] static std::string at(std::size_t offset) { return "at byte " + std::to_string(offset); }

    // Answers false so that callers can write `return damaged(...)`. Setting `why` is what makes
    // readRecording report damage; a plain `return false` leaves it empty and means that the bytes
    // ran out.
    bool damaged(const std::string& what) {
        why = what;
        return false;
    }

    /// A str field: its length must be one a recording writes before the bytes are looked for.
    bool text(std::string& s) {
        // The length is read once to judge it, then the reader goes back so that in.text reads
        // length and bytes together. A length of 4294967295 is over the 16777216 limit and is
        // reported as damage with its offset; a length of 1000 with 10 bytes left passes here and
        // fails in in.text, leaving `why` empty.
        const std::size_t offset = in.offset();
        std::uint32_t n = 0;
        if (!in.get(n)) return false;
        if (n > kMaxRecordedText)
            return damaged("the length field " + at(offset) + " (in the " + recordName(recordType) + " record " +
                           at(recordAt) + ") says " + std::to_string(n) + " bytes, more than any text a recording holds");
        in.seek(offset);
        return in.text(s);
    }

    /// A count of entries each at least `least` bytes long, which the largest recording could hold.
    bool count(std::uint32_t& n, std::size_t least, const char* what) {
        const std::size_t offset = in.offset();
        if (!in.get(n)) return false;
        // The product is taken in 64 bits because it can wrap in 32: 477218589 entries of 9 bytes
        // would come out as 5. Passing this test does not mean the entries are there, so callers
        // read them one at a time and stop at the first read that fails.
        if (static_cast<std::uint64_t>(n) * least > kMaxRecordingBytes)
            return damaged("the count " + at(offset) + " (in the " + recordName(recordType) + " record " + at(recordAt) +
                           ") says " + std::to_string(n) + " " + what + ", more than any recording holds");
        return true;
    }

    bool start() {
        RecordingStart& s = out.start;
        std::uint8_t window = 0;
        std::uint32_t keys = 0;
        // The && chain reads the fields in file order and stops at the first failure, so
        // reordering it changes the format. The 9 is the smallest stored key: 4 bytes of key
        // length, 1 of kind, and 4 for an int, a float or the length of an empty text.
        if (!(in.get(s.seed) && text(s.scene) && text(s.ads) && in.get(window) &&
              in.get(s.screenWidth) && in.get(s.screenHeight) && in.get(s.frameSeconds) && in.get(s.checkpointFrames) &&
              text(s.version) && count(keys, 9, "stored keys")))
            return false;
        s.window = window != 0;
        for (std::uint32_t i = 0; i < keys; ++i) {
            StoredSetting v;
            if (!text(v.key) || !in.get(v.kind)) return false;
            bool ok = true;
            if (v.kind == 0) ok = in.get(v.intValue);
            else if (v.kind == 1) ok = in.get(v.floatValue);
            else if (v.kind == 2) ok = text(v.text);
            else return damaged("a stored value of unknown kind " + std::to_string(v.kind) + " in the start record");
            if (!ok) return false;
            s.store.push_back(std::move(v));
        }
        std::uint32_t files = 0;
        // The smallest data file entry is two 4-byte lengths, for an empty path and empty
        // contents.
        if (!count(files, 8, "data files")) return false;
        for (std::uint32_t i = 0; i < files; ++i) {
            StoredFile f;
            if (!text(f.path) || !text(f.contents)) return false;
            // The check belongs here because restoring the files in a replay joins this path to
            // the data folder and creates it without checking again.
            if (!insideFolder(f.path)) return damaged("a data file that would land outside the data folder ('" + f.path + "')");
            s.files.push_back(std::move(f));
        }
        // Each impossible value is named, as the start record holds it.
        if (s.screenWidth <= 0 || s.screenHeight <= 0)
            return damaged("its start record gives a screen of " + std::to_string(s.screenWidth) + " x " +
                           std::to_string(s.screenHeight) + " pixels");
        // Written as a negated range so that NaN is refused: it fails both comparisons, while `<=
        // 0 || > max` would let it through.
        if (!(s.frameSeconds > 0 && s.frameSeconds <= kMaxFrameSeconds))
            return damaged("its start record gives a frame step of " + formatted(s.frameSeconds) + " s");
        if (s.checkpointFrames == 0) return damaged("its start record gives checkpoints every 0 frames");
        // An empty scene is valid and stands for build index 0, so only a given name is tested.
        if (!s.scene.empty() && !engine::content::isSceneName(s.scene))
            return damaged("its start record names a first scene that cannot be one ('" + s.scene + "')");
        return true;
    }

    // Shared by the 'H' and 'E' records, which have the same layout. The 13 is the smallest part:
    // 1 byte of depth, 4 of name length and 8 of hash.
    bool checkpoint(RecordedCheckpoint& c) {
        std::uint32_t n = 0;
        if (!(in.get(c.frame) && in.get(c.hash) && count(n, 13, "state parts"))) return false;
        for (std::uint32_t i = 0; i < n; ++i) {
            RecordedPart p;
            std::uint8_t depth = 0;
            if (!(in.get(depth) && text(p.name) && in.get(p.hash))) return false;
            // Depth is one byte in the file but an int in RecordedPart. Reading straight into the
            // field would consume four bytes and shift everything after it.
            p.depth = depth;
            c.parts.push_back(std::move(p));
        }
        return true;
    }

    // Answers true from one place: an end record followed by exactly the checksum. Running off the
    // end of the loop is a failure too, since an end record must have been met by then.
    bool records() {
        bool started = false, content = false;
        while (in.left() > 0) {
            const std::size_t offset = in.offset();
            char type = 0;
            if (!in.get(type)) return false;
            recordAt = offset;
            recordType = type;
            // With this test and the refusal of a second 'S', the other cases can rely on the
            // start record having been read once, before them.
            if (!started && type != 'S') return damaged("it does not begin with a start record");
            switch (type) {
                case 'S':
                    if (started) return damaged("a second start record " + at(offset));
                    started = true;
                    if (!start()) return false;
                    break;
                case 'F': {
                    RecordedFrame f;
                    if (!in.get(f.delta)) return false;
                    if (!std::isfinite(f.delta) || f.delta <= 0 || f.delta > kMaxFrameSeconds)
                        return damaged("a frame of " + formatted(f.delta) + " s " + at(offset) + " (a frame lasts more than 0 and at most " +
                                       formatted(kMaxFrameSeconds) + " s)");
                    // Events of all frames share one vector, and a frame holds its slice of it. If
                    // the first frame has 3 events, it gets firstEvent 0 and eventCount 3, and the
                    // next frame gets firstEvent 3.
                    f.firstEvent = static_cast<std::uint32_t>(out.events.size());
                    // The step's index is the size before the push, which is the position the
                    // frame is about to take. Pushing the frame first would make the index one too
                    // high.
                    out.steps.push_back({Recording::StepKind::Frame, static_cast<std::uint32_t>(out.frames.size())});
                    out.frames.push_back(f);
                    break;
                }
                case 'I': {
                    RecordedEvent e;
                    std::uint8_t down = 0, button = 0;
                    if (!(in.get(e.kind) && in.get(e.code) && in.get(down) && in.get(button) && in.get(e.x) && in.get(e.y)))
                        return false;
                    e.down = down != 0;
                    e.hasButton = button != 0;
                    // Input must follow its frame with no command or checkpoint between, which
                    // keeps each frame's slice of events contiguous. Testing `frames` first also
                    // guards steps.back(), because a frame adds a step too.
                    if (out.frames.empty() || out.steps.back().kind != Recording::StepKind::Frame)
                        return damaged("an input event outside a frame " + at(offset));
                    // Replay casts the kind to the engine's enum without looking at it again, so
                    // unknown values have to stop here.
                    if (!validEvent(e)) return damaged("an input event of unknown kind or code " + at(offset));
                    out.events.push_back(e);
                    ++out.frames.back().eventCount;
                    break;
                }
                case 'W': {
                    std::int32_t w = 0, h = 0;
                    if (!(in.get(w) && in.get(h))) return false;
                    if (out.frames.empty() || out.steps.back().kind != Recording::StepKind::Frame || w <= 0 || h <= 0)
                        return damaged("a screen size change outside a frame or of impossible size " + at(offset));
                    // A second size record in the same frame replaces the first, so the last one
                    // stands. Sizes are above 0 here, which keeps them distinct from the -1 that
                    // means unchanged.
                    out.frames.back().screenWidth = w;
                    out.frames.back().screenHeight = h;
                    break;
                }
                case 'C': {
                    std::string line;
                    if (!text(line)) return false;
                    out.steps.push_back({Recording::StepKind::Command, static_cast<std::uint32_t>(out.commands.size())});
                    out.commands.push_back(std::move(line));
                    break;
                }
                case 'H': {
                    RecordedCheckpoint c;
                    if (!checkpoint(c)) return false;
                    out.steps.push_back({Recording::StepKind::Checkpoint, static_cast<std::uint32_t>(out.checkpoints.size())});
                    out.checkpoints.push_back(std::move(c));
                    break;
                }
                case 'D': {
                    if (content) return damaged("a second content record " + at(offset));
                    content = true;
                    std::uint32_t n = 0;
                    if (!count(n, 4, "content files")) return false;
                    for (std::uint32_t i = 0; i < n; ++i) {
                        std::string f;
                        if (!text(f)) return false;
                        // A name becomes a path under the content folder: nothing may lead out of it.
                        if (!insideFolder(f)) return damaged("a content file outside the content folder ('" + f + "')");
                        out.content.files.push_back(std::move(f));
                    }
                    if (!in.get(out.content.digest)) return false;
                    break;
                }
                case 'E':
                    if (!content) return damaged("no content record before its end record " + at(offset));
                    if (!checkpoint(out.end)) return false;
                    // The checksum follows, and nothing else.
                    if (in.left() < sizeof(std::uint64_t)) {
                        checksumCut = true;
                        return false;
                    }
                    if (in.left() > sizeof(std::uint64_t)) return damaged("bytes after its end record");
                    return true;
                default:
                    return damaged("an unknown record '" + std::string(1, type) + "' " + at(offset));
            }
        }
        // Reached when the last record ended exactly at the end of the file, so nothing was half
        // read. A file holding just the header gets here too, with 0 frames.
        cutBetween = true;
        return false;
    }

    // The bounds come from the engine's enums, so a code equal to Count is already out of range.
    // The switch has no default: a kind outside the enum matches no case and falls to the final
    // false. ReleaseAll and TouchSeen are accepted whatever their other fields hold.
    static bool validEvent(const RecordedEvent& e) {
        using K = engine::Input::EventKind;
        switch (static_cast<K>(e.kind)) {
            case K::Key: return e.code < static_cast<std::uint8_t>(engine::Key::Count);
            case K::Axis: return e.code < static_cast<std::uint8_t>(engine::GamepadAxis::Count);
            case K::Button: return e.code < static_cast<std::uint8_t>(engine::GamepadButton::Count);
            case K::Pointer: return std::isfinite(e.x) && std::isfinite(e.y);
            case K::ReleaseAll:
            case K::TouchSeen: return true;
            case K::Touch:
                return e.code < engine::Input::kTouchSlots && std::isfinite(e.x) && std::isfinite(e.y);
        }
        return false;
    }
};

const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

/// The bytes of `file` when it is a regular file of a size a recording can have; false with `why`
/// otherwise. Opened without blocking, so a pipe with no writer is refused, not waited on.
bool readBounded(const std::filesystem::path& file, std::vector<unsigned char>& bytes, std::string& why) {
    // O_NOCTTY keeps a terminal device given as the file from becoming the process's controlling
    // terminal; the file type can be examined only once the descriptor is open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    // Closes the descriptor on every return below. The error texts are built from errno before
    // this destructor runs, so close cannot disturb them.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = std::string("is not a recording: it is ") + fileKind(st.st_mode) + ", not a file";
        return false;
    }
    // Tested before the buffer is sized, so one file can make this allocate at most 256 MiB.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxRecordingBytes) {
        why = "is not a recording: it is " + std::to_string(st.st_size) + " bytes, more than any recording can be (" +
              std::to_string(kMaxRecordingBytes >> 20) + " MiB)";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // One read may deliver less than was asked for, so the loop goes on from `got`. A call
    // interrupted by a signal is simply repeated, and 0 means the file ended earlier than fstat
    // said.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A file that shrank while it was read ends where it ended; bytes added meanwhile are not read.
    bytes.resize(got);
    return true;
}

}  // namespace

bool readRecording(const std::filesystem::path& file, Recording& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = "the recording '" + file.string() + "' " + what;
        return false;
    };
    std::vector<unsigned char> bytes;
    std::string why;
    if (!readBounded(file, bytes, why)) return fail(why);
    ByteReader in(bytes.data(), bytes.size());
    char magic[sizeof kRecordingMagic] = {};
    std::uint32_t version = 0;
    // `magic` is an array, so get copies all 8 bytes at once. A file shorter than that fails the
    // read and gets the same message as one with other bytes.
    if (!in.get(magic) || !std::equal(std::begin(magic), std::end(magic), std::begin(kRecordingMagic)))
        return fail("is not a recording of this game (it does not begin with TOVRNREC)");
    if (!in.get(version)) return fail("is cut short: it ends inside its header");
    const std::string readable = "this build reads formats " + std::to_string(kOldestRecordingVersion) + " to " +
                                 std::to_string(kRecordingVersion);
    // The version is settled before any record is read, since another format may lay records out
    // differently. Formats 3 and 4 go on, 5 is called newer and 2 older.
    if (version > kRecordingVersion)
        return fail("was made by a newer build (format " + std::to_string(version) + ", " + readable +
                    "). Replay it with the build that made it or a later one");
    if (version < kOldestRecordingVersion)
        return fail("was made by an older build (format " + std::to_string(version) + ", " + readable +
                    "). Record the run again with this build");
    // A file whose checksum is right is whole as it was written: whatever is wrong inside it is damage.
    std::uint64_t stored = 0;
    bool sealed = false;
    // The reader stands at byte 12, after the header, so a file needs at least 20 bytes before its
    // last 8 can be a checksum that does not overlap the header.
    if (bytes.size() >= in.offset() + sizeof stored) {
        std::memcpy(&stored, bytes.data() + bytes.size() - sizeof stored, sizeof stored);
        Fnv64 sum;
        // The sum covers the magic and version as well as the records, and leaves out just the 8
        // bytes that store it.
        sum.bytes(bytes.data(), bytes.size() - sizeof stored);
        sealed = sum.get() == stored;
    }
    Parser p{in, out, why};
    // The order of these messages matters. A stated reason comes first, as the most exact. Next, a
    // matching checksum rules out a cut copy, so a record that overruns must hold a wrong length
    // or count. Only then do the ways of being cut short apply.
    if (!p.records()) {
        if (!why.empty()) return fail("is damaged: " + why);
        if (sealed)
            return fail("is damaged: its " + std::string(recordName(p.recordType)) + " record at byte " +
                        std::to_string(p.recordAt) + " runs past the end of its records");
        if (p.checksumCut) return fail("is cut short: its checksum is missing after the end record");
        if (p.cutBetween)
            return fail("is cut short: its records stop at byte " + std::to_string(bytes.size()) + ", after " +
                        std::to_string(out.frames.size()) +
                        " frames, with no end record (did the run that wrote it not finish?); it is not played");
        return fail("is damaged or cut off inside a record: its " + std::string(recordName(p.recordType)) +
                    " record at byte " + std::to_string(p.recordAt) + " runs past the end of the file (" +
                    std::to_string(bytes.size()) + " bytes); it is not played");
    }
    // The mismatch is reported last so that a more precise finding wins. It catches changes that
    // still parse, such as a different seed.
    if (!sealed) return fail("is damaged: its checksum does not match its contents");
    return true;
}

}  // namespace app
