/*
 * Turns a recording file back into a Recording, and gathers what a run depends on: a digest of the
 * JSON content and copies of small data files. readRecording() loads the whole file into memory,
 * checks the header, lets Parser walk the tagged records and finally compares the checksum. Parser
 * appends frames, events, commands and checkpoints to lists of their own, while the steps list
 * keeps the order in which frames, commands and checkpoints came. A parse that fails with a reason
 * means damage; one that fails without a reason met a structure it could not read in full.
 */
#include "app/recording.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/state_hash.h"
#include "engine/core/input.h"

namespace app {

// Answers 0 on failure, so a caller must test for it. A folder without a .json file still gives
// the hash's nonzero starting value.
std::uint64_t contentDigest(const std::filesystem::path& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // An error ends the walk just as the last entry does. Without this test a partly read folder
    // would get a plausible digest.
    if (ec) {
        if (error) *error = "cannot read the content folder " + folder.string() + ": " + ec.message();
        return 0;
    }
    // Directory order differs between file systems. Sorting the relative names, written with
    // forward slashes, makes the digest depend on names and contents alone.
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.lexically_relative(folder).generic_string());
    std::sort(names.begin(), names.end());
    Fnv64 h;
    for (const auto& n : names) {
        std::ifstream in(folder / n, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            if (error) *error = "cannot read " + (folder / n).string();
            return 0;
        }
        // Each text goes in behind its length, so the name "ab" with contents "c" and the name "a"
        // with contents "bc" feed different bytes to the hash.
        h.text(n);
        h.text(bytes);
    }
    return h.get();
}

// Best effort: entries that cannot be examined are skipped, and a folder that is missing or breaks
// off mid-walk gives whatever was gathered so far, with no error reported.
std::vector<StoredFile> keptDataFiles(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<StoredFile> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        // A file of exactly kKeptFileBytes is still kept. On failure file_size() answers the
        // largest possible number, which fails the size test as well.
        if (!it->is_regular_file(fe) || it->file_size(fe) > kKeptFileBytes || fe) continue;
        const std::string name = it->path().filename().string();
        if (name.starts_with("settings.db") || it->path().extension() == ".png") continue;
        std::ifstream in(it->path(), std::ios::binary);
        StoredFile f;
        f.path = it->path().lexically_relative(folder).generic_string();
        f.contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) continue;
        out.push_back(std::move(f));
    }
    std::sort(out.begin(), out.end(), [](const StoredFile& a, const StoredFile& b) { return a.path < b.path; });
    return out;
}

namespace {

/// A kept file's path names a place inside the data folder: relative, no "..", no empty part.
bool insideFolder(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    // Whole parts are compared, so "a..b" passes while "a/../b" does not. A trailing slash, as in
    // "saves/", shows up as an empty last part.
    for (const auto& part : std::filesystem::path(path))
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

// Holds references, so the reader, the recording and the reason string must outlive it. The reason
// is set through damaged() alone.
struct Parser {
    ByteReader& in;
    Recording& out;
    std::string& why;

    /// Where the reader stopped, for messages.
    [[nodiscard]] std::string at(std::size_t offset) const { return "at byte " + std::to_string(offset); }

    bool start() {
        RecordingStart& s = out.start;
        std::uint8_t window = 0;
        std::uint32_t keys = 0;
        if (!(in.get(s.seed) && in.get(s.contentDigest) && in.text(s.scene) && in.text(s.ads) && in.get(window) &&
              in.get(s.screenWidth) && in.get(s.screenHeight) && in.get(s.frameSeconds) && in.get(s.checkpointFrames) &&
              in.text(s.version) && in.get(keys)))
            return false;
        s.window = window != 0;
        // The count comes from the file, so nothing is reserved by it: a wild value ends at the
        // first failed read instead of asking for a huge allocation up front.
        for (std::uint32_t i = 0; i < keys; ++i) {
            StoredSetting v;
            if (!in.text(v.key) || !in.get(v.kind)) return false;
            bool ok = true;
            if (v.kind == 0) ok = in.get(v.intValue);
            else if (v.kind == 1) ok = in.get(v.floatValue);
            else if (v.kind == 2) ok = in.text(v.text);
            else return damaged("a stored value of unknown kind " + std::to_string(v.kind));
            if (!ok) return false;
            s.store.push_back(std::move(v));
        }
        std::uint32_t files = 0;
        if (!in.get(files)) return false;
        for (std::uint32_t i = 0; i < files; ++i) {
            StoredFile f;
            if (!in.text(f.path) || !in.text(f.contents)) return false;
            if (!insideFolder(f.path)) return damaged("a data file that would land outside the data folder ('" + f.path + "')");
            s.files.push_back(std::move(f));
        }
        // The step length is tested as !(x > 0) so that a NaN is refused too; x <= 0 would let it
        // through.
        if (s.screenWidth <= 0 || s.screenHeight <= 0 || !(s.frameSeconds > 0) || s.checkpointFrames == 0)
            return damaged("a start record with impossible values");
        return true;
    }

    // Shared by the periodic checkpoints and the end record, which have the same layout.
    bool checkpoint(RecordedCheckpoint& c) {
        std::uint32_t n = 0;
        if (!(in.get(c.frame) && in.get(c.hash) && in.get(n))) return false;
        for (std::uint32_t i = 0; i < n; ++i) {
            RecordedPart p;
            std::uint8_t depth = 0;
            if (!(in.get(depth) && in.text(p.name) && in.get(p.hash))) return false;
            p.depth = depth;
            c.parts.push_back(std::move(p));
        }
        return true;
    }

    bool damaged(const std::string& what) {
        why = "is damaged: " + what;
        return false;
    }

    /// The records after the header; false with `why` set, or (structure cut short) with it empty.
    bool records() {
        bool started = false;
        while (in.left() > 0) {
            const std::size_t offset = in.offset();
            char type = 0;
            if (!in.get(type)) return false;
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
                    // The finite test is needed for NaN, which would pass both comparisons after
                    // it.
                    if (!std::isfinite(f.delta) || f.delta <= 0 || f.delta > 3600)
                        return damaged("a frame of impossible length " + at(offset));
                    // A frame's events are a range in the shared list: if the first frame has
                    // three, the second starts at 3, and each 'I' record that follows raises its
                    // eventCount.
                    f.firstEvent = static_cast<std::uint32_t>(out.events.size());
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
                    // Events belong to the latest frame, and just until another step follows:
                    // after a 'C' or 'H' record they are refused. A nonempty frame list implies a
                    // nonempty step list, so back() is valid here.
                    if (out.frames.empty() || out.steps.back().kind != Recording::StepKind::Frame)
                        return damaged("an input event outside a frame " + at(offset));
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
                    out.frames.back().screenWidth = w;
                    out.frames.back().screenHeight = h;
                    break;
                }
                case 'C': {
                    std::string line;
                    if (!in.text(line)) return false;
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
                case 'E':
                    // The end record goes to out.end and not into the steps. Exactly eight bytes
                    // must remain after it: fewer counts as cut short, more as damage. This is the
                    // one successful way out of the loop.
                    if (!checkpoint(out.end)) return false;
                    // The checksum follows, and nothing else.
                    if (in.left() != sizeof(std::uint64_t)) return in.left() < sizeof(std::uint64_t) ? false : damaged("bytes after its end record");
                    return true;
                default:
                    return damaged("an unknown record '" + std::string(1, type) + "' " + at(offset));
            }
        }
        // The bytes ended on a record boundary without an end record. The reason stays empty, and
        // readRecording() then reports where the records broke off.
        return false;
    }

    // The kind is a raw byte from the file, so the cast may give a value the enum does not list;
    // such an event falls past the switch and is refused.
    static bool validEvent(const RecordedEvent& e) {
        using K = engine::Input::EventKind;
        switch (static_cast<K>(e.kind)) {
            case K::Key: return e.code < static_cast<std::uint8_t>(engine::Key::Count);
            case K::Axis: return e.code < static_cast<std::uint8_t>(engine::GamepadAxis::Count);
            case K::Button: return e.code < static_cast<std::uint8_t>(engine::GamepadButton::Count);
            case K::Pointer: return std::isfinite(e.x) && std::isfinite(e.y);
            case K::ReleaseAll: return true;
            case K::Touch:
                return e.code < engine::Input::kTouchSlots && std::isfinite(e.x) && std::isfinite(e.y);
        }
        return false;
    }
};

}  // namespace

// Appends to `out` without clearing it, and fills it before the checksum is tested, so pass a
// fresh Recording and discard it when the answer is false.
bool readRecording(const std::filesystem::path& file, Recording& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = "the recording '" + file.string() + "' " + what;
        return false;
    };
    std::ifstream f(file, std::ios::binary);
    if (!f) return fail("cannot be read");
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ByteReader in(bytes.data(), bytes.size());
    char magic[sizeof kRecordingMagic] = {};
    std::uint32_t version = 0;
    if (!in.get(magic) || !std::equal(std::begin(magic), std::end(magic), std::begin(kRecordingMagic)))
        return fail("is not a recording of this game (it does not begin with TOVRNREC)");
    if (!in.get(version)) return fail("is cut short: it ends inside its header");
    if (version != kRecordingVersion)
        return fail("is of format version " + std::to_string(version) + "; this build reads version " +
                    std::to_string(kRecordingVersion) + " only. Record the run again with this build");
    std::string why;
    Parser p{in, out, why};
    if (!p.records()) {
        if (!why.empty()) return fail(why);
        return fail("is cut short or damaged: its records break off at byte " + std::to_string(in.offset()) + " of " +
                    std::to_string(bytes.size()) + ", after " + std::to_string(out.frames.size()) +
                    " frames, with no end record (did the run that wrote it not finish?); it is not played");
    }
    std::uint64_t stored = 0;
    if (!in.get(stored)) return fail("is cut short: its checksum is missing");
    Fnv64 sum;
    // The sum covers the header and the records but not itself: of a 1,000-byte file, the first
    // 992 bytes. The eight bytes of `stored` were just read, so the subtraction cannot wrap.
    sum.bytes(bytes.data(), bytes.size() - sizeof stored);
    if (sum.get() != stored) return fail("is damaged: its checksum does not match its contents");
    return true;
}

}  // namespace app
