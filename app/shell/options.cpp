/*
 * Turns the command line into an Options value or one error text, and holds the help text. A
 * Parser walks the arguments one flag at a time, copying each value into the options, and then
 * tests the flags against one another. The argc/argv overload of parseOptions goes on to
 * checkPaths, which asks the file system whether the named files and folders can be used, so a bad
 * path is reported before the program starts. Errors travel as text: an empty string means
 * success, and the first problem found is the one kept.
 */
#include "app/shell/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <vector>

#include "app/replay/version.h"
#include "engine/core/host.h"
#include "engine/core/quote.h"
#include "engine/maths/float_text.h"
#include "engine/os/data_folders.h"

namespace app {

namespace {

// Floats read as the content does, the same on every platform.
template <class N>
std::from_chars_result parse(const char* first, const char* last, N& out) {
    // Chosen at compile time by the type of `out`: float and double go to the engine's parser,
    // integers to std::from_chars. Both report through from_chars_result, so parseNumber handles
    // them alike.
    if constexpr (std::is_floating_point_v<N>) return engine::maths::parseFloat(first, last, out);
    else return std::from_chars(first, last, out);
}

// Reads a number that must fill the whole text. "60" passes; "60x" stops at the x, so `end` falls
// short of the text's end and it is refused. Callers must not use `out` after a false, since the
// part before the x may already have been stored.
template <class N>
bool parseNumber(std::string_view text, N& out) {
    // A sign is refused here because std::from_chars accepts a leading minus for signed types;
    // "-0" is refused too.
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    const auto [end, ec] = parse(text.data(), text.data() + text.size(), out);
    // `ec` also carries overflow: a whole number too large for N comes back as result_out_of_range
    // and is refused, not wrapped.
    return ec == std::errc() && end == text.data() + text.size();
}

struct Parser {
    std::span<const std::string_view> args;
    // Index of the argument being read. value() moves it on when it takes the next argument, and
    // the loop in parseOptions steps past whatever was consumed.
    std::size_t i = 0;
    ParseResult result;

    // Keeps the first message and ignores later ones. It always returns false, so a caller can
    // report and leave with a single `return fail(...)`.
    bool fail(std::string message) {
        if (result.error.empty()) result.error = std::move(message);
        return false;
    }

    /// The value of a flag: after '=' in the same argument, else the next argument. A following
    /// argument that is itself a flag means the value was forgotten.
    bool value(std::string_view flag, std::optional<std::string_view> inlineValue, std::string_view& out) {
        if (inlineValue) {
            out = *inlineValue;
        } else {
            // Only a double dash counts as a forgotten value. `--data-dir --headless` fails here,
            // while `--seed -5` takes "-5" as the value and parseNumber then refuses it with a
            // message that quotes it. A value that does start with two dashes can be given after
            // '='.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--"))
                return fail(std::string(flag) + " needs a value (see --help)");
            // Consumes the value: with `--frames` at index 1 and `60` at 2, `i` becomes 2, and the
            // loop's own step goes on to 3. Without this the 60 would be read again as an
            // unexpected argument.
            out = args[++i];
        }
        // Catches both `--record=` and `--record ""`. The later checks read an empty string in the
        // options as "flag not given", so an empty value must not get through.
        if (out.empty()) return fail(std::string(flag) + " needs a value that is not empty");
        return true;
    }

    // Handles the argument at `i`, with its value if it has one. False means an error has been set
    // and parsing must stop. A flag given twice keeps the later value.
    bool one() {
        std::string_view arg = args[i];
        std::optional<std::string_view> inlineValue;
        // Splits at the first '=' only, so `--data-dir=a=b` gives the value "a=b". From here on
        // `arg` is the bare flag, which is also what the error messages quote.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        Options& o = result.options;
        // For switches: sets the flag, but refuses an attached value, so `--headless=0` is an
        // error and does not turn headless on.
        auto noValue = [&](bool& flag) {
            if (inlineValue) return fail(std::string(arg) + " takes no value");
            flag = true;
            return true;
        };
        std::string_view v;
        if (arg == "--headless") return noValue(o.headless);
        if (arg == "--render") return noValue(o.render);
        if (arg == "--render-captures") return noValue(o.renderCaptures);
        if (arg == "--automation") return noValue(o.automation);
        if (arg == "--help" || arg == "-h") return noValue(o.help);
        if (arg == "--verify") return noValue(o.verify);
        if (arg == "--record" || arg == "--replay") {
            if (!value(arg, inlineValue, v)) return false;
            (arg == "--record" ? o.record : o.replay) = std::string(v);
            return true;
        }
        if (arg == "--frames") {
            if (!value(arg, inlineValue, v)) return false;
            std::int64_t n = 0;
            if (!parseNumber(v, n)) return fail("--frames needs a whole number of frames (0 or more), got " + engine::quote(v));
            o.frames = n;
            return true;
        }
        if (arg == "--seed") {
            if (!value(arg, inlineValue, v)) return false;
            if (!parseNumber(v, o.seed)) return fail("--seed needs a whole number (0 or more), got " + engine::quote(v));
            // The seed has a default, so its value cannot show whether `--seed 1` was typed.
            // combinations() needs to know, to refuse a seed beside --replay.
            o.seedGiven = true;
            return true;
        }
        if (arg == "--data-dir") {
            if (!value(arg, inlineValue, v)) return false;
            o.dataDir = std::string(v);
            return true;
        }
        if (arg == "--scene") {
            if (!value(arg, inlineValue, v)) return false;
            o.scene = std::string(v);
            return true;
        }
        if (arg == "--ads") {
            if (!value(arg, inlineValue, v)) return false;
            o.ads = std::string(v);
            return true;
        }
        if (arg == "--script") {
            if (!value(arg, inlineValue, v)) return false;
            o.script = std::string(v);
            return true;
        }
        if (arg == "--session") {
            if (!value(arg, inlineValue, v)) return false;
            double minutes = 0;
            // The range is written as a negated "inside" test because comparisons with NaN are
            // false: a NaN would be refused, where `minutes <= 0 || minutes > 1440` would let it
            // pass. 0.5 and 1440 are accepted, 0 is not.
            if (!parseNumber(v, minutes) || !(minutes > 0 && minutes <= 24 * 60))
                return fail("--session needs the minutes to play, more than 0 and at most a day (1440), got " + engine::quote(v));
            o.session = minutes;
            return true;
        }
        if (arg == "--autopilot") {
            if (!value(arg, inlineValue, v)) return false;
            float care = 0.f;
            if (!parseNumber(v, care) || !(care >= 0.f && care <= 1.f))
                return fail("--autopilot needs a care from 0 (flat out) to 1 (gentle), got " + engine::quote(v));
            // Stored in an optional, so a care of 0 still counts as given when combinations()
            // tests `o.autopilot`.
            o.autopilot = care;
            return true;
        }
        if (arg == "--level") {
            if (!value(arg, inlineValue, v)) return false;
            int n = 0;
            // Only the lower bound can be tested here. Whether the level exists is checked in main
            // by checkAutopilotRun, after the program has started.
            if (!parseNumber(v, n) || n < 1)
                return fail("--level needs a level number as the menu shows it (1 or more), got " + engine::quote(v));
            o.level = n;
            return true;
        }
        if (arg == "--finish-shot") {
            if (!value(arg, inlineValue, v)) return false;
            o.finishShot = std::string(v);
            return true;
        }
        // Reached only when no flag above matched, so a new option must be handled before this
        // line.
        if (arg.starts_with("-")) return fail("unknown option " + engine::quote(arg) + " (see --help)");
        return fail("unexpected argument " + engine::quote(arg) + " (options start with --; see --help)");
    }

    // Rules between flags, run once all arguments are read so that their order on the command line
    // does not matter. The order of the tests does matter: when several rules are broken, the
    // first one here gives the message.
    bool combinations() {
        const Options& o = result.options;
        if (o.render && !o.headless) return fail("--render draws offscreen and needs --headless");
        // When `o.render` is set here, --headless is too, since the rule above has already refused
        // --render alone. The longer message then names the real conflict.
        if (o.renderCaptures && (!o.headless || o.render))
            return fail(std::string("--render-captures draws offscreen and needs --headless") +
                        (o.render ? ", without --render (which draws every frame)" : ""));
        if (o.renderCaptures && (o.session || !o.replay.empty() || o.autopilot))
            return fail("--render-captures is for --automation and --script, whose screenshots it draws; "
                        "--autopilot draws only its finish shot with --render already");
        if (o.automation && !o.script.empty()) return fail("--automation and --script cannot be used together");
        if (o.frames && (o.automation || !o.script.empty()))
            return fail("--frames cannot be used with --automation or --script (they step the game themselves)");
        if (o.verify && o.replay.empty()) return fail("--verify checks a replay and needs --replay FILE");
        // The remaining conflicts with --replay are caught by other rules: --render-captures
        // above, --session and --autopilot in their own tests below, and --level and --finish-shot
        // because they need --autopilot.
        if (!o.replay.empty() && (o.automation || !o.script.empty() || o.frames || !o.record.empty() ||
                                  !o.scene.empty() || !o.ads.empty() || !o.dataDir.empty() || o.seedGiven))
            return fail("--replay takes its seed, scene, store and commands from the recording; use it with "
                        "--headless, --render and --verify only");
        if (o.session && !o.headless) return fail("--session plays flat out without a window: add --headless");
        // --seed, --ads and --data-dir are left out on purpose of this list and stay usable with a
        // session.
        if (o.session && (o.automation || !o.script.empty() || o.frames || !o.scene.empty() || o.render ||
                          !o.record.empty() || !o.replay.empty()))
            return fail("--session plays from the menu itself and cannot be used with --automation, --script, --frames, --scene, --render, --record or --replay");
        if ((o.level || !o.finishShot.empty()) && !o.autopilot)
            return fail(std::string(o.level ? "--level" : "--finish-shot") + " goes with --autopilot CARE");
        if (o.autopilot && (o.automation || !o.script.empty() || o.frames || !o.scene.empty() || !o.record.empty() ||
                            !o.replay.empty() || o.session))
            return fail("--autopilot plays the levels itself and cannot be used with --automation, --script, --frames, "
                        "--scene, --record, --replay or --session");
        return true;
    }
};

}  // namespace

// Works on the arguments alone and does not touch the file system. After a bad argument it stops
// at once, and the options hold only what was read up to there.
ParseResult parseOptions(std::span<const std::string_view> args) {
    Parser p{args};
    for (; p.i < args.size(); ++p.i)
        if (!p.one()) return std::move(p.result);
    // The returned bool can be dropped: a broken rule has left its message in `p.result`, which is
    // returned either way. The std::move is needed because a member is not moved implicitly on
    // return.
    p.combinations();
    return std::move(p.result);
}

ParseResult parseOptions(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    // Starts at 1 to skip the program's name. The views point into argv, which outlives the
    // parsing.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    ParseResult r = parseOptions(std::span<const std::string_view>(args));
    // Paths are looked at only when the arguments are valid, and not for --help, which must work
    // even where no data folder can be made.
    if (r.ok() && !r.options.help) r.error = checkPaths(r.options);
    return r;
}

namespace {

namespace fs = std::filesystem;

/// Whether a file can be made in `folder`, found by making one the system removes by itself (an
/// unnamed file), so the check leaves nothing behind; where the file system has no unnamed files, a
/// named one made and removed at once. Empty when it can, else the reason.
std::string cannotWriteIn(const fs::path& folder) {
    // O_TMPFILE needs a folder and write access, and the file has no name, so it is gone once the
    // descriptor is closed.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // These errors can mean that the kernel or file system lacks unnamed files, so a named file is
    // tried. Others, such as EACCES or EROFS, are already the answer.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        const fs::path probe = folder / (".tovren-write-check-" + std::to_string(::getpid()));
        // O_EXCL makes the open fail if the name exists, so the unlink below removes only a file
        // made here. The process id keeps two running games from using the same name.
        fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) ::unlink(probe.c_str());
    }
    // Callers have already seen that the folder exists, so the system's "No such file or
    // directory" would mislead.
    if (fd < 0) return errno == ENOENT ? "it takes no new files" : std::strerror(errno);
    ::close(fd);
    return {};
}

/// The kind of what is at `p`, following links; false with `why` set when even that cannot be
/// told (a loop of links, a part that is not a folder, no permission to look).
bool look(const fs::path& p, fs::file_status& status, std::string& why) {
    std::error_code ec;
    status = fs::status(p, ec);
    // A missing path is a valid answer, not a failure, though `ec` may be set for it as well.
    // Callers then find the not_found type in `status`.
    if (ec && status.type() != fs::file_type::not_found) {
        why = ec.message();
        return false;
    }
    return true;
}

/// A folder the game writes into, made at start-up when missing: it must be a folder a file can
/// be made in, or its nearest existing parent must be. `named` says which folder in the message.
std::string checkDataFolder(const std::string& named, const fs::path& dir) {
    fs::file_status st;
    std::string why;
    if (!look(dir, st, why)) return named + ": " + why;
    if (fs::exists(st)) {
        if (!fs::is_directory(st)) return named + " is not a folder";
        if (why = cannotWriteIn(dir); !why.empty()) return named + ": the folder cannot be written (" + why + ")";
        return {};
    }
    std::error_code ec;
    // Made absolute first, so that a relative name such as "store" has parents to climb through.
    fs::path existing = fs::absolute(dir, ec).parent_path();
    for (;;) {
        if (!look(existing, st, why)) return named + " cannot be made: " + engine::quote(existing.string()) + ": " + why;
        // Climbs to the nearest part that exists: for /home/a/x/y with only /home/a present, it
        // passes x and stops at /home/a. The root is its own parent, which ends the loop in any
        // case.
        if (fs::exists(st) || existing == existing.parent_path()) break;
        existing = existing.parent_path();
    }
    // The part found may be a file, and no folder can be made below that.
    if (!fs::is_directory(st)) return named + " cannot be made: " + engine::quote(existing.string()) + " is not a folder";
    if (why = cannotWriteIn(existing); !why.empty())
        return named + " cannot be made in " + engine::quote(existing.string()) + " (" + why + ")";
    return {};
}

/// A picture saved at the end of a run: a new name or a regular file, in a folder it can be written in.
std::string checkPictureTarget(const std::string& file) {
    const std::string named = "--finish-shot " + engine::quote(file);
    fs::file_status st;
    std::string why;
    if (!look(file, st, why)) return named + ": " + why;
    // An existing folder, device or pipe is refused; links are followed, so a link to a regular
    // file passes.
    if (fs::exists(st) && !fs::is_regular_file(st))
        return named + " is not a regular file (a picture replaces only a file or takes a new name)";
    std::error_code ec;
    // For a bare name such as "shot.png" the absolute path makes this the current folder; without
    // it the parent would be empty. Unlike the data folder, this one must already exist.
    fs::path folder = fs::absolute(file, ec).parent_path();
    if (!look(folder, st, why)) return named + ": " + why;
    if (!fs::exists(st)) return named + ": the folder " + engine::quote(folder.string()) + " does not exist";
    if (!fs::is_directory(st)) return named + ": " + engine::quote(folder.string()) + " is not a folder";
    if (why = cannotWriteIn(folder); !why.empty())
        return named + ": the folder " + engine::quote(folder.string()) + " cannot be written (" + why + ")";
    return {};
}

}  // namespace

// Returns the first reason a path cannot be used, or an empty string. It expects options that have
// passed combinations().
std::string checkPaths(const Options& o) {
    std::error_code ec;
    // Linux lets a folder be opened for reading, so main's test of the opened stream could miss
    // this case. A missing script gives false here and is reported by main.
    if (!o.script.empty() && fs::is_directory(o.script, ec))
        return "--script " + engine::quote(o.script) + " is a folder; it needs a file of commands, one JSON line each";
    // Checked before the run because the picture is saved only at its end, when a bad path would
    // cost the whole run.
    if (!o.finishShot.empty())
        if (std::string why = checkPictureTarget(o.finishShot); !why.empty()) return why;
    // A replay brings its own store; a session without --data-dir plays in a scratch folder.
    if (!o.replay.empty() || (o.session && o.dataDir.empty()) || o.help) return {};
    // A folder given by hand replaces the user data folder, so that one is not examined at all.
    if (!o.dataDir.empty()) return checkDataFolder("--data-dir " + engine::quote(o.dataDir), o.dataDir);
    const engine::Host host;
    const fs::path planned = engine::os::plannedUserDataFolder(host);
    if (planned.empty()) return {};  // the store goes to ./tovren-data, and the game says so
    // The message says where the folder came from, since the player did not type this path.
    return checkDataFolder("the user data folder " + engine::quote(planned.string()) +
                               " (from $XDG_DATA_HOME or $HOME; give another with --data-dir)",
                           planned);
}

// The literals join into one string, with std::string in front so that `+` can append the version.
// Defaults, ranges and exit codes are written out by hand here, so a change in the parser needs
// the same change in this text.
std::string usage() {
    return std::string("tovren ") + version() +
           " - a cargo-truck driving game\n"
           "\n"
           "usage: tovren [options]\n"
           "\n"
           "  --headless        run without a window, a fixed 1/60 s of real time per frame\n"
           "  --render          with --headless: draw every frame offscreen (screenshots)\n"
           "  --render-captures with --headless: draw offscreen only what a screenshot saves, the\n"
           "                    scene as the last frame left it; the frames run as headless\n"
           "  --frames N        stop after N frames and exit 0\n"
           "  --data-dir DIR    keep the settings store in DIR instead of the user data folder\n"
           "                    ($XDG_DATA_HOME/tovren, by default ~/.local/share/tovren)\n"
           "  --seed N          seed of the random generator (default 1); runs repeat for a seed\n"
           "  --scene NAME      start in scene NAME of data/build.json instead of the menu\n"
           "  --ads JSON        change the simulated ad networks' settings, keys as in data/ads.json,\n"
           "                    e.g. --ads '{\"fillRate\": 0, \"viewer\": \"skip\"}'\n"
           "  --automation      read commands as JSON lines on stdin, one reply line each on stdout\n"
           "                    (a blank line is skipped and gets no reply)\n"
           "  --script FILE     read the same commands from FILE (blank lines and # lines skipped);\n"
           "                    exits 1 if any command failed\n"
           "  --record FILE     write everything that reaches the game in this run to FILE\n"
           "  --replay FILE     play a recorded run again (headless with --headless) and print its\n"
           "                    state hash\n"
           "  --verify          with --replay: check the replay against the recording's state hashes,\n"
           "                    exit 1 if it differs\n"
           "  --session MIN     with --headless: a simulated player plays MIN minutes from the menu,\n"
           "                    flat out; prints what the ad service did as JSON (tools/ads_session.py)\n"
           "  --autopilot CARE  the autopilot drives, from the menu into the levels, with a care from\n"
           "                    0 (flat out, swerving) to 1 (gentle); one line per level: level,\n"
           "                    result, crates kept of crates carried, game time\n"
           "  --level N         with --autopilot: only level N, as the menu numbers it (1 is the first)\n"
           "  --finish-shot F   with --autopilot: save a picture of the last finish to F (needs a window\n"
           "                    or --render)\n"
           "  --help            show this text\n"
           "\n"
           "Content comes from the folder in $TOVREN_CONTENT when set, else the one built in.\n"
           "Bad options exit with code 2. Ctrl-C quits cleanly.\n";
}

}  // namespace app
