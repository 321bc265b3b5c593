// A seeded mutation driver for the fuzz targets, so they run in every build of the test suite: it
// reads the seed inputs of one target, then for a time budget mutates them (bytes flipped, set,
// inserted and removed, pieces copied, tokens of the target's dictionary and awkward numbers put in)
// and hands each to LLVMFuzzerTestOneInput. The same seed gives the same inputs. An input that
// crashes is written to the crash folder before the process dies, so it can be run again alone:
//     fuzz_automation [--seconds N] [--scale-to-cores N] [--seed N] [--crashes DIR] SEEDS_DIR DICT_FILE
//     fuzz_automation --run FILE      (one input)
// The targets use the libFuzzer entry points, so a clang build can link them with -fsanitize=fuzzer.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being run, for the crash handler (which may only make async-signal-safe calls).
std::string g_current;
char g_crashFile[4096] = {};

extern "C" void writeCrashingInput(int sig) {
    const int fd = ::open(g_crashFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ssize_t left = static_cast<ssize_t>(g_current.size());
        const char* p = g_current.data();
        while (left > 0) {
            const ssize_t w = ::write(fd, p, static_cast<std::size_t>(left));
            if (w <= 0) break;
            left -= w;
            p += w;
        }
        ::close(fd);
    }
    const char note[] = "fuzz: the crashing input is in the crash folder (crash-input)\n";
    (void)!::write(2, note, sizeof note - 1);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Dictionary lines in libFuzzer's form: "token" with \\, \" and \n escapes; # comments.
std::vector<std::string> readDictionary(const std::filesystem::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        std::string t;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                const char c = line[++i];
                t += c == 'n' ? '\n' : c;
            } else {
                t += line[i];
            }
        }
        out.push_back(t);
    }
    return out;
}

class Mutator {
public:
    Mutator(std::uint32_t seed, std::vector<std::string> dict) : rng_(seed), dict_(std::move(dict)) {}

    std::string mutate(std::string s) {
        const int steps = pick(1, 8);
        for (int i = 0; i < steps; ++i) step(s);
        if (s.size() > kMaxLen) s.resize(kMaxLen);
        return s;
    }

private:
    static constexpr std::size_t kMaxLen = 1 << 16;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::size_t at(const std::string& s) { return s.empty() ? 0 : static_cast<std::size_t>(pick(0, static_cast<int>(s.size()))); }

    void step(std::string& s) {
        static const char* const kAwkward[] = {"1e400", "-1e400", "1e39", "-1e300", "1e-7", "0", "-0", "-1",
                                               "2147483648", "-2147483649", "18446744073709551616", "1e18",
                                               "0.000001", "NaN", "\"\"", "null", "[]", "{}", "\"\\u0000\""};
        switch (pick(0, 9)) {
            case 0:  // flip a bit
                if (!s.empty()) s[at(s) % s.size()] ^= static_cast<char>(1 << pick(0, 7));
                break;
            case 1:  // set a byte
                if (!s.empty()) s[at(s) % s.size()] = static_cast<char>(pick(0, 255));
                break;
            case 2:  // insert a byte
                s.insert(at(s), 1, static_cast<char>(pick(0, 255)));
                break;
            case 3: {  // remove a range
                if (s.empty()) break;
                const std::size_t from = at(s) % s.size();
                s.erase(from, static_cast<std::size_t>(pick(1, 16)));
                break;
            }
            case 4: {  // copy a piece elsewhere
                if (s.empty()) break;
                const std::size_t from = at(s) % s.size();
                const std::string piece = s.substr(from, static_cast<std::size_t>(pick(1, 64)));
                s.insert(at(s), piece);
                break;
            }
            case 5:
            case 6:  // a dictionary token
                if (!dict_.empty()) s.insert(at(s), dict_[static_cast<std::size_t>(pick(0, static_cast<int>(dict_.size()) - 1))]);
                break;
            case 7: {  // an awkward number or value in place of a number or after a colon
                const std::string v = kAwkward[pick(0, static_cast<int>(std::size(kAwkward)) - 1)];
                const std::size_t colon = s.find(':', at(s));
                if (colon == std::string::npos) {
                    s.insert(at(s), v);
                    break;
                }
                std::size_t end = colon + 1;
                while (end < s.size() && std::strchr("-+.0123456789eE", s[end])) ++end;
                s.replace(colon + 1, end - colon - 1, v);
                break;
            }
            case 8: {  // nest deeply
                const int depth = pick(0, 2) == 0 ? pick(30, 40) : pick(150, 260);
                const char open = pick(0, 1) ? '[' : '{';
                std::string wrap;
                if (open == '[') wrap = std::string(static_cast<std::size_t>(depth), '[') + "1" + std::string(static_cast<std::size_t>(depth), ']');
                else for (int d = 0; d < depth; ++d) wrap = "{\"a\":" + (wrap.empty() ? std::string("1") : wrap) + "}";
                const std::size_t colon = s.find(':', at(s));
                s.insert(colon == std::string::npos ? at(s) : colon + 1, wrap + (colon == std::string::npos ? "" : ","));
                break;
            }
            case 9: {  // a line or piece of another seed
                if (others_.empty()) break;
                const std::string& o = others_[static_cast<std::size_t>(pick(0, static_cast<int>(others_.size()) - 1))];
                const std::size_t from = at(o) % (o.size() + 1);
                s.insert(at(s), o.substr(from, static_cast<std::size_t>(pick(1, 200))));
                break;
            }
        }
    }

public:
    std::vector<std::string> others_;

private:
    std::mt19937 rng_;
    std::vector<std::string> dict_;
};

/// The test suite's time box is for a machine of `fullCores` cores; with fewer available to this
/// process (its CPU affinity, as `taskset` sets it) the box shrinks in proportion, since the suite's
/// other tests wait for the same cores. Never below 2 s, so every build still fuzzs a little.
double scaledToCores(double seconds, int fullCores) {
    if (fullCores <= 0) return seconds;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int available = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : fullCores;
    if (available >= fullCores) return seconds;
    return std::max(std::min(seconds, 2.0), seconds * available / fullCores);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 30;
    int fullCores = 0;  // --scale-to-cores: the time box is for this many cores
    std::uint32_t seed = 1;
    std::filesystem::path crashes = std::filesystem::temp_directory_path(), runOne;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::stod(argv[++i]);
        else if (a == "--scale-to-cores" && i + 1 < argc) fullCores = std::stoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = static_cast<std::uint32_t>(std::stoul(argv[++i]));
        else if (a == "--crashes" && i + 1 < argc) crashes = argv[++i];
        else if (a == "--run" && i + 1 < argc) runOne = argv[++i];
        else positional.push_back(a);
    }
    LLVMFuzzerInitialize(&argc, &argv);
    if (!runOne.empty()) {
        const std::string input = readFile(runOne);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        std::cout << "fuzz: " << runOne.string() << " ran without a fault\n";
        return 0;
    }
    if (positional.size() != 2) {
        std::cerr << "usage: " << argv[0]
                  << " [--seconds N] [--scale-to-cores N] [--seed N] [--crashes DIR] SEEDS_DIR DICT_FILE | --run FILE\n";
        return 2;
    }
    std::vector<std::string> seeds;
    for (const auto& e : std::filesystem::directory_iterator(positional[0]))
        if (e.is_regular_file()) seeds.push_back(readFile(e.path()));
    if (seeds.empty()) {
        std::cerr << "fuzz: no seed inputs in " << positional[0] << "\n";
        return 2;
    }
    std::filesystem::create_directories(crashes);
    std::snprintf(g_crashFile, sizeof g_crashFile, "%s", (crashes / "crash-input").c_str());
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS}) std::signal(sig, writeCrashingInput);

    seconds = scaledToCores(seconds, fullCores);
    Mutator m(seed, readDictionary(positional[1]));
    m.others_ = seeds;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t runs = 0;
    for (const std::string& s : seeds) {  // every seed as it is, first
        g_current = s;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(g_current.data()), g_current.size());
        ++runs;
    }
    std::mt19937 choose(seed ^ 0x9e3779b9u);
    while (std::chrono::steady_clock::now() < end) {
        g_current = m.mutate(seeds[std::uniform_int_distribution<std::size_t>(0, seeds.size() - 1)(choose)]);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(g_current.data()), g_current.size());
        ++runs;
    }
    std::cout << "fuzz: " << runs << " inputs from " << seeds.size() << " seeds in " << seconds << " s (seed " << seed
              << "), no fault\n";
    return 0;
}
