// The C library's strtod and strtof, defined here in every program linking the engine (as the float
// functions are in libm_names.cpp): the JSON library reads every number of the content and of the
// automation requests through them, so both builds read the same text to the same bits. The C
// standard's behaviour: leading space, a sign, decimal or hexadecimal ("0x1.8p3") digits, "inf",
// "infinity", "nan"; ERANGE with a value too large (infinity) or too small (zero) for the type.
#include <cerrno>
#include <cstdint>
#include <limits>
#ifdef __EMSCRIPTEN__
#include <locale.h>
#endif

#include "engine/maths/float_text.h"

#ifdef __GLIBC__
#define TOVREN_C_NOEXCEPT noexcept
#else
#define TOVREN_C_NOEXCEPT
#endif

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// m 2^e rounded to a float of `precision` bits (ties to even), least exponent `minExponent`, as a
// double; `range` set on overflow (infinity) or on a nonzero value rounding to zero.
double roundBinary(std::uint64_t m, long e, int precision, int minExponent, int maxBits, bool& range) {
    range = false;
    if (m == 0) return 0;
    int length = 64;
    while (!(m >> (length - 1))) --length;
    long k = length + e - precision;
    if (k < minExponent) k = minExponent;
    const long shift = k - e;
    std::uint64_t q;
    if (shift <= 0) {
        q = m << -shift;  // fits: m has fewer than precision bits here
    } else if (shift > 64) {
        q = 0;
    } else {
        const std::uint64_t rest = shift == 64 ? m : m & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        q = shift == 64 ? 0 : m >> shift;
        if (rest > half || (rest == half && (q & 1))) ++q;
    }
    if (q >> precision) {
        q >>= 1;
        ++k;
    }
    if (q == 0) {
        range = true;
        return 0;
    }
    int qLength = 64;
    while (!(q >> (qLength - 1))) --qLength;
    if (k + qLength > maxBits) {
        range = true;
        return std::numeric_limits<double>::infinity();
    }
    double r = static_cast<double>(q);
    for (; k > 0; --k) r *= 2;  // exact: powers of two, and the result is representable
    for (; k < 0; ++k) r *= 0.5;
    return r;
}

// A hexadecimal number after its "0x": digits with an optional point, an optional binary exponent.
// Null when no digit follows the prefix.
const char* parseHex(const char* p, int precision, int minExponent, int maxBits, double& out, bool& range) {
    std::uint64_t m = 0;
    long e = 0;
    bool any = false, point = false, sticky = false;
    for (;; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        const int v = hexValue(*p);
        if (v < 0) break;
        any = true;
        if (m >> 60) {
            sticky |= v != 0;
            if (!point) e += 4;
        } else {
            m = m << 4 | static_cast<std::uint64_t>(v);
            if (point) e -= 4;
        }
    }
    if (!any) return nullptr;
    if (*p == 'p' || *p == 'P') {
        const char* q = p + 1;
        const bool negative = *q == '-';
        if (*q == '-' || *q == '+') ++q;
        if (*q >= '0' && *q <= '9') {
            long x = 0;
            for (; *q >= '0' && *q <= '9'; ++q)
                if (x < 100000) x = x * 10 + (*q - '0');
            e += negative ? -x : x;
            p = q;
        }
    }
    // A bit below the last kept one stands for the digits dropped: it rounds as they would.
    if (sticky) {
        m = m << 1 | 1;
        --e;
    }
    out = roundBinary(m, e, precision, minExponent, maxBits, range);
    return p;
}

template <class F>
F parseC(const char* text, char** end, int precision, int minExponent, int maxBits) {
    const char* p = text;
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        double out = 0;
        bool range = false;
        if (const char* after = parseHex(p + 2, precision, minExponent, maxBits, out, range)) {
            if (range) errno = ERANGE;
            if (end) *end = const_cast<char*>(after);
            return static_cast<F>(negative ? -out : out);
        }
        if (end) *end = const_cast<char*>(p + 1);  // "0x" with no digit after it is the 0
        return negative ? -F(0) : F(0);
    }
    if (*p == '-' || *p == '+') {  // a second sign: nothing to convert
        if (end) *end = const_cast<char*>(text);
        return 0;
    }
    // The longest text there can be is the rest of the string: the parse stops at what is not a number.
    const char* last = p;
    while (*last) ++last;
    F value = 0;
    engine::maths::OutOfRange range;
    const auto r = engine::maths::parseFloat(p, last, value, range);
    if (r.ec == std::errc::invalid_argument) {
        if (end) *end = const_cast<char*>(text);
        return 0;
    }
    if (end) *end = const_cast<char*>(r.ptr);
    if (r.ec == std::errc::result_out_of_range) {
        errno = ERANGE;
        value = range == engine::maths::OutOfRange::TooLarge ? std::numeric_limits<F>::infinity() : F(0);
    }
    return negative ? -value : value;
}

}  // namespace

extern "C" {

double strtod(const char* text, char** end) TOVREN_C_NOEXCEPT { return parseC<double>(text, end, 53, -1074, 1024); }
float strtof(const char* text, char** end) TOVREN_C_NOEXCEPT { return parseC<float>(text, end, 24, -149, 128); }

#ifdef __EMSCRIPTEN__
// The web build's C library defines these beside strtod in one object, which a program would then
// link twice; defined here too, it is left out. Only the C locale exists there. A long double (128
// bits there) is read to a double's precision: nothing in the game reads one.
double strtod_l(const char* text, char** end, locale_t) { return strtod(text, end); }
float strtof_l(const char* text, char** end, locale_t) { return strtof(text, end); }
long double strtold(const char* text, char** end) { return strtod(text, end); }
long double strtold_l(const char* text, char** end, locale_t) { return strtod(text, end); }
#endif

}
