/*
 * Holds the app's fixed identity strings and a set of static helpers over the settings store, the
 * crypto library's Base64 routines, the data folder and the screen size. The ad-server address
 * travels from its stored Base64 text through the strict decoder into a process-wide cache on
 * first read. Settings seeding goes through one shared number parser that accepts a text only when
 * all of it is a number. Bad input surfaces as std::invalid_argument before anything is stored or
 * cached.
 */
#include "game/services/corvane_globals.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <type_traits>

#include <openssl/evp.h>

#include "engine/maths/float_text.h"
#include "engine/os/data_folders.h"
#include "engine/os/platform.h"
#include "engine/store/settings.h"

namespace game {

const std::string CorvaneGlobals::version = "1.0";
const std::string CorvaneGlobals::APPLE_ID = "1583920467";
// Must stay defined above APP_URL: statics in one source file are initialised top to bottom, and
// APP_URL reads this one. A later write here does not change APP_URL.
std::string CorvaneGlobals::BundleId = "com.corvane.tovren";
const std::string CorvaneGlobals::taptapId;
const std::string CorvaneGlobals::CONSTANTS = "aHR0cDovL2Fkcy5jb3J2YW5lLmV4YW1wbGU6NzA3MA==";
const std::string CorvaneGlobals::APP_URL = "https://store.example.com/store/apps/details?id=" + CorvaneGlobals::BundleId;

namespace {

// The decoded ad-server address: kept for the process, as it is a function of a compiled-in
// constant alone and so the same for every engine.
bool adServerCached = false;
// Meaningful only while adServerCached is true.
std::string adServerCache;

// Returns a view into the caller's text, so it must not outlive it. Blank-only input gives an
// empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Parses the trimmed text as a T, independent of locale. " +12 " gives 12; "12a" throws because
// parsing stops before the "a", and a number too large for T throws through the error code.
template <class T>
T parseWhole(const std::string& name, const std::string& val, const char* what) {
    std::string_view s = trimmed(val);
    // std::from_chars accepts a leading minus but no plus, so the plus is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    T out{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) r = engine::maths::parseFloat(s.data(), s.data() + s.size(), out);
    else r = std::from_chars(s.data(), s.data() + s.size(), out);
    const auto [end, ec] = r;
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw std::invalid_argument("InitLine: \"" + val + "\" is not " + what + " (key \"" + name + "\")");
    return out;
}

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string CorvaneGlobals::GameTitle() { return "Tovren"; }

// The flag is set only after decoding succeeds, so a throw leaves the next call to try again.
// Callers get a reference to the cached string itself.
const std::string& CorvaneGlobals::AD_SERVER() {
    if (!adServerCached) {
        adServerCache = Base64ToString(CONSTANTS);
        adServerCached = true;
    }
    return adServerCache;
}

void CorvaneGlobals::InitLine(const std::string& name, const std::string& val, int type) {
    engine::Settings& store = engine::settings();
    // An existing key returns before `val` is parsed, so a malformed default throws only when the
    // key is absent.
    if (store.hasKey(name)) return;
    switch (type) {
        case 2: store.setString(name, val); break;
        case 1: store.setFloat(name, parseWhole<float>(name, val, "a number")); break;
        case 0: store.setInt(name, parseWhole<int>(name, val, "an integer")); break;
        default: store.setInt(name, 0); break;
    }
}

std::string CorvaneGlobals::Base64ToString(const std::string& base64Str) {
    // The library decoder is lenient (blanks, missing padding); standard Base64 is checked here first.
    const std::size_t n = base64Str.size();
    std::size_t pad = 0;
    if (n % 4 != 0) throw std::invalid_argument("Base64ToString: length " + std::to_string(n) + " is not a multiple of 4");
    for (std::size_t i = 0; i < n; ++i) {
        const char c = base64Str[i];
        // "=" counts as padding only in the last two places; anything after it but another "="
        // fails the check below. "QQ==" passes with pad 2, "Q=Q=" throws at position 1.
        if (c == '=' && i + 2 >= n) {
            ++pad;
            continue;
        }
        if (!isBase64Char(c) || pad > 0)
            throw std::invalid_argument("Base64ToString: not Base64 at position " + std::to_string(i));
    }
    if (n >= 2 && base64Str[n - 2] == '=' && base64Str[n - 1] != '=')
        throw std::invalid_argument("Base64ToString: misplaced padding");
    if (n == 0) return {};
    // Every 4 characters decode to 3 bytes.
    std::string out(n / 4 * 3, '\0');
    const int len = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                    reinterpret_cast<const unsigned char*>(base64Str.data()), static_cast<int>(n));
    if (len < 0) throw std::invalid_argument("Base64ToString: not Base64");
    // EVP_DecodeBlock counts padding as zero bytes: for "QQ==" it returns 3, and taking off pad 2
    // leaves the single byte "A".
    out.resize(static_cast<std::size_t>(len) - pad);
    return out;
}

std::string CorvaneGlobals::StringToBase64(const std::string& str) {
    // Four characters per started group of 3 bytes, plus one for the terminating NUL that
    // EVP_EncodeBlock writes. Four bytes need 9; the call returns 8, and the resize drops the NUL.
    std::string out((str.size() + 2) / 3 * 4 + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                    reinterpret_cast<const unsigned char*>(str.data()), static_cast<int>(str.size()));
    out.resize(static_cast<std::size_t>(len));
    return out;
}

std::string CorvaneGlobals::GetLocalDataPath() {
    // Inside the user data folder on every platform this build runs on: two levels above the
    // application's data folder would be outside it, and outside --data-dir.
    const std::string path = engine::os::persistentDataPath().string() + "/velder.data/";
    // Only the folder check and creation use the normalised path; callers get the joined text,
    // whose trailing "/" lets them append a file name directly.
    const std::filesystem::path folder = std::filesystem::path(path).lexically_normal();
    if (!std::filesystem::is_directory(folder)) std::filesystem::create_directories(folder);
    return path;
}

bool CorvaneGlobals::isIPad() {
    // Both sides are cast first, since an integer division would cut the fraction off. 1536 high
    // by 2048 wide gives 0.75, which passes.
    const float ratio = static_cast<float>(engine::os::screenHeight()) / static_cast<float>(engine::os::screenWidth());
    return ratio >= 0.748634f;
}

bool CorvaneGlobals::isiPhone8() {
    const float ratio = static_cast<float>(engine::os::screenHeight()) / static_cast<float>(engine::os::screenWidth());
    // 1125 by 2436 gives about 0.4618 and passes; 750 by 1334 gives about 0.562 and does not.
    return ratio < 0.46282265f;
}

}  // namespace game
