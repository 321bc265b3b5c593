/*
 * Checks the engine's conversion between floating-point numbers and text in both directions. Fixed
 * tables pin down rounding, refusals and how many characters are taken, mostly by comparing bits
 * instead of values. A repeatable spread of bit patterns then goes through formatFloat and back
 * through parseFloat, and also supplies decimals for strtod. Outside Emscripten the results are
 * compared with std::to_chars and the C library's strtod as well.
 */
#include "engine/maths/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace m = engine::maths;

namespace {

template <class F>
std::string text(F v) {
    char buf[64];
    const auto r = m::formatFloat(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    // Built from the returned end pointer, so it does not depend on a terminator in the buffer.
    return std::string(buf, r.ptr);
}

// A spread of bit patterns: every exponent, odd steps through the significands.
template <class Bits>
Bits pattern(int i) {
    // Starts from i + 1 because zero would pass through every multiplication and shift below
    // unchanged. The result depends on i alone, so a failing index can be run again.
    std::uint64_t s = static_cast<std::uint64_t>(i) + 1;
    s *= 0x2545f4914f6cdd1dull;
    s ^= s >> 29;
    s *= 0xbf58476d1ce4e5b9ull;
    s ^= s >> 32;
    return static_cast<Bits>(s);
}

}  // namespace

TEST(FloatText, ParsesToTheNearestFloatTiesToEven) {
    struct Case {
        const char* text;
        std::uint32_t bits;
    };
    // The input "16777217.000000001" catches a parser that goes through double. Doubles near 2^24
    // are 2^-28, about 3.7e-9, apart, so the extra 1e-9 is lost, and the remaining tie would round
    // to 0x4b800000 instead of up to 0x4b800001.
    const Case floats[] = {
        {"0.1", 0x3dcccccd},          {"1", 0x3f800000},          {"-2.5", 0xc0200000},
        {"16777217", 0x4b800000},     // 2^24 + 1: a tie, to the even 2^24
        {"16777219", 0x4b800002},     // a tie, to the even above
        {"16777217.000000001", 0x4b800001},
        {"1e-45", 0x00000001},        {"1.401298464324817e-45", 0x00000001},
        {"3.4028235e38", 0x7f7fffff}, {"3.40282356e38", 0x7f7fffff},  // just below the tie with 2^128
        {"1.17549435e-38", 0x00800000}, {"-0", 0x80000000},          {"0.000", 0x00000000},
        {"12.5e-1", 0x3fa00000},      {".5", 0x3f000000},          {"5.", 0x40a00000},
    };
    for (const Case& c : floats) {
        float v = 0;
        const auto r = m::parseFloat(c.text, c.text + std::strlen(c.text), v);
        EXPECT_EQ(r.ec, std::errc()) << c.text;
        EXPECT_EQ(r.ptr, c.text + std::strlen(c.text)) << c.text;
        // Comparing bits tells -0 from 0, which compare equal as floats.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(v), c.bits) << c.text;
    }
    struct DoubleCase {
        std::string text;
        std::uint64_t bits;
    };
    // The entry with 900 zeros and a final 1 lies just above the tie between 2^53 and 2^53 + 2. A
    // parser that drops late digits must still remember that one of them was not zero, or it would
    // round down to the even neighbour.
    const DoubleCase doubles[] = {
        {"0.1", 0x3fb999999999999aull},
        {"2.2250738585072011e-308", 0x000fffffffffffffull},  // the largest subnormal, a known hard case
        {"2.2250738585072012e-308", 0x0010000000000000ull},
        {"4.9e-324", 0x0000000000000001ull},
        {"2.4703282292062328e-324", 0x0000000000000001ull},  // just above half the smallest subnormal
        {"1.7976931348623157e308", 0x7fefffffffffffffull},
        {"9007199254740993", 0x4340000000000000ull},  // 2^53 + 1: a tie, to the even 2^53
        {"9007199254740993." + std::string(900, '0') + "1", 0x4340000000000001ull},  // past the kept digits, above the tie
        {"123456789012345678901234567890", 0x45f8ee90ff6c373eull},
    };
    for (const DoubleCase& c : doubles) {
        double v = 0;
        const auto r = m::parseFloat(c.text.data(), c.text.data() + c.text.size(), v);
        EXPECT_EQ(r.ec, std::errc()) << c.text.substr(0, 40);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v), c.bits) << c.text.substr(0, 40);
    }
}

TEST(FloatText, ReadsWhatFromCharsReadsAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::size_t used;  // characters taken; 0: refused
        std::errc ec;
    };
    // An exponent without digits is not part of the number, so "1e+" takes only the "1", and
    // "0x10" stops after the "0" because hexadecimal is not read here. A number out of range is
    // still taken whole: "1e39" uses 4 characters. The value 3.4028236e38 lies above the midpoint
    // between the largest float and 2^128, so it overflows, whereas 3.40282356e38 in the table
    // above does not.
    const Case cases[] = {
        {"1e", 1, std::errc()},      {"1e+", 1, std::errc()},       {"1e-2x", 4, std::errc()},
        {"0x10", 1, std::errc()},    {"12abc", 2, std::errc()},      {"inf", 3, std::errc()},
        {"-Infinity", 9, std::errc()}, {"nan(12)", 7, std::errc()},  {"NaN", 3, std::errc()},
        {"+1", 0, std::errc::invalid_argument}, {" 1", 0, std::errc::invalid_argument},
        {".", 0, std::errc::invalid_argument},  {"-", 0, std::errc::invalid_argument},
        {"", 0, std::errc::invalid_argument},   {"e5", 0, std::errc::invalid_argument},
        {"1e39", 4, std::errc::result_out_of_range}, {"3.4028236e38", 12, std::errc::result_out_of_range}, {"1e-46", 5, std::errc::result_out_of_range},
    };
    for (const Case& c : cases) {
        // A marker that none of the failing inputs could produce, to show that a failed parse
        // leaves the caller's value alone.
        float v = 42.f;
        const auto r = m::parseFloat(c.text, c.text + std::strlen(c.text), v);
        EXPECT_EQ(r.ec, c.ec) << c.text;
        EXPECT_EQ(r.ptr, c.text + c.used) << c.text;
        if (c.ec != std::errc()) {
            EXPECT_EQ(v, 42.f) << c.text << " changed the value";
        }
    }
}

// Every float and double of the spread prints to text that reads back to the same bits; on the
// desktop the text is the C++ library's std::to_chars's, character for character.
TEST(FloatText, PrintsTheShortestTextThatReadsBack) {
    for (int i = 0; i < 20000; ++i) {
        const float f = std::bit_cast<float>(pattern<std::uint32_t>(i));
        const double d = std::bit_cast<double>(pattern<std::uint64_t>(i));
        for (int kind = 0; kind < 2; ++kind) {
            const std::string t = kind ? text(d) : text(f);
            // The text need not carry a NaN's payload bits, so the bit comparison below would not
            // hold; only the word is checked. Infinities do take the full round trip.
            if (kind ? std::isnan(d) : std::isnan(f)) {
                EXPECT_NE(t.find("nan"), std::string::npos) << t;
                continue;
            }
            if (kind) {
                double back = 0;
                m::parseFloat(t.data(), t.data() + t.size(), back);
                ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(d)) << t;
            } else {
                float back = 0;
                m::parseFloat(t.data(), t.data() + t.size(), back);
                ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(f)) << t;
            }
#ifndef __EMSCRIPTEN__
            char buf[64];
            const auto r = kind ? std::to_chars(buf, buf + sizeof buf, d) : std::to_chars(buf, buf + sizeof buf, f);
            ASSERT_EQ(t, std::string(buf, r.ptr));
#endif
        }
    }
    // The shorter of fixed and scientific notation is chosen, and fixed wins a tie: 100000 takes 6
    // characters against 5 for "1e+05", while "0.001" and "1e-03" both take 5, so the fixed form
    // stays.
    const std::pair<float, const char*> known[] = {{0.1f, "0.1"},        {100000.f, "1e+05"},  {123456.f, "123456"},
                                                   {1e-5f, "1e-05"},      {0.001f, "0.001"},    {-0.f, "-0"},
                                                   {1.5e10f, "1.5e+10"},  {123456792.f, "123456792"},  // as short as 123456790, and exact
                                                   {3.4028235e38f, "3.4028235e+38"}, {1e-45f, "1e-45"}};
    for (const auto& [v, want] : known) EXPECT_EQ(text(v), want);
    EXPECT_EQ(text(5e-324), "5e-324");
    // 1e23 lies exactly halfway between two doubles and reads back as the lower one only because
    // ties go to the even significand. A printer that leaves out the ends of the rounding interval
    // would give a longer text here.
    EXPECT_EQ(text(1e23), "1e+23");
}

// strtod and strtof are these functions with the C standard's additions, in every program linking
// the engine (the JSON library reads numbers through them).
TEST(FloatText, StrtodIsTheEnginesWithTheCStandardsAdditions) {
    struct Case {
        const char* text;
        double want;
        std::size_t used;
        bool range;
    };
    const double inf = HUGE_VAL;
    // Unlike parseFloat, strtod skips leading white space and accepts a plus sign and hexadecimal.
    // "0x" without digits after it is just the "0", one character. 0x1p-1075 is half the smallest
    // subnormal, a tie that goes to the even zero and reports ERANGE. The exponent 5000000000 does
    // not fit in 32 bits and must still give infinity.
    const Case cases[] = {
        {"  +1.5", 1.5, 6, false},   {"\t-2e3x", -2000, 5, false}, {"0x1.8p3", 12, 7, false},
        {"0X10", 16, 4, false},      {"0x", 0, 1, false},          {"-0x.8", -0.5, 5, false},
        {"0x1p-1075", 0, 9, true},   {"1e400", inf, 5, true},      {"-1e400", -inf, 6, true},
        {"1e-400", 0, 6, true},      {"1e5000000000", inf, 12, true}, {"abc", 0, 0, false},
        {"--1", 0, 0, false},        {"infinity", inf, 8, false},  {"0.1", 0.1, 3, false},
    };
    for (const Case& c : cases) {
        // strtod sets errno on a range error but does not clear it on success, so a value left by
        // an earlier case would be mistaken for this one's.
        errno = 0;
        char* end = nullptr;
        const double v = std::strtod(c.text, &end);
        EXPECT_EQ(v, c.want) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used) << c.text;
        EXPECT_EQ(errno == ERANGE, c.range) << c.text;
    }
    EXPECT_EQ(std::strtof("0.1", nullptr), 0.1f);
    EXPECT_EQ(std::strtof("3.5e38", nullptr), HUGE_VALF);
    EXPECT_TRUE(std::isnan(std::strtod("nan", nullptr)));
#ifndef __EMSCRIPTEN__
    // The C library's own strtod (bound to it, not to the program's) agrees on decimals of every length.
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD only returns a handle if the library is already in the process, so a null here
    // means there is no such C library to compare with.
    ASSERT_NE(libc, nullptr);
    auto theirs = reinterpret_cast<double (*)(const char*, char**)>(dlsym(libc, "strtod"));
    ASSERT_NE(theirs, nullptr);
    // If both lookups gave the same function, the loop below would compare it with itself and
    // prove nothing.
    EXPECT_NE(reinterpret_cast<void*>(theirs), dlsym(RTLD_DEFAULT, "strtod")) << "strtod binds to the C library's";
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t s = pattern<std::uint64_t>(i);
        // The shift of 0 to 39 bits varies the length of the number, up to 20 digits. With the
        // point put in the middle and an exponent from -350 to 349, the inputs run from underflow
        // to overflow.
        std::string t = std::to_string(s >> (s % 40));
        t.insert(t.size() / 2, ".");
        t += "e" + std::to_string(static_cast<int>(s % 700) - 350);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(std::strtod(t.c_str(), nullptr)), std::bit_cast<std::uint64_t>(theirs(t.c_str(), nullptr))) << t;
    }
    // Gives back the reference that dlopen took; the C library itself stays loaded.
    dlclose(libc);
#endif
}
