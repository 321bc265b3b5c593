#include "engine/maths/maths.h"

#include "engine/maths/accurate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace m = engine::maths;

namespace {

// Distance in representable floats (0 for two NaNs).
std::int64_t ulps(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return 0;
    auto key = [](float f) {
        const auto i = std::bit_cast<std::int32_t>(f);
        return i < 0 ? std::int64_t{INT32_MIN} - i : std::int64_t{i};
    };
    const std::int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

// A fixed spread of inputs, made with integers alone (so every platform makes the same): a linear
// sweep of [lo, hi], or (logarithmic) floats spread evenly over the bit patterns from lo to hi, both
// positive, with both signs.
std::vector<float> inputs(float lo, float hi, bool logarithmic, int count = 60000) {
    std::vector<float> v;
    std::uint64_t s = 0x9e3779b97f4a7c15ull;
    const std::uint32_t bitsLo = std::bit_cast<std::uint32_t>(lo), bitsHi = std::bit_cast<std::uint32_t>(hi);
    for (int i = 0; i < count; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        if (logarithmic) {
            const auto bits = static_cast<std::uint32_t>(bitsLo + (s >> 32) % (bitsHi - bitsLo + 1ull));
            const float mag = std::bit_cast<float>(bits);
            v.push_back((s >> 7) & 1 ? -mag : mag);
        } else {
            const double u = static_cast<double>(s >> 11) * 0x1p-53;
            v.push_back(static_cast<float>(lo + u * (static_cast<double>(hi) - lo)));
        }
    }
    return v;
}

struct Accuracy {
    std::string name;
    std::function<float(float)> ours;
    std::function<double(double)> reference;  // the C library's double function
    float lo, hi;
    bool logarithmic;
};

}  // namespace

// Against the C library's double functions rounded to float: the nearest float every time
// (double's error is far below a float's half step), so the float functions are as exact as a float
// can be. A slip in a coefficient, a quadrant or a reduction constant shows as thousands of misses.
TEST(Maths, ResultsAreTheNearestFloat) {
    const std::vector<Accuracy> cases = {
        {"sin", m::sin, [](double x) { return std::sin(x); }, -10.f, 10.f, false},
        {"sin, large", m::sin, [](double x) { return std::sin(x); }, 1e-3f, 3e38f, true},
        {"cos", m::cos, [](double x) { return std::cos(x); }, -10.f, 10.f, false},
        {"cos, large", m::cos, [](double x) { return std::cos(x); }, 1e-3f, 3e38f, true},
        {"tan", m::tan, [](double x) { return std::tan(x); }, -10.f, 10.f, false},
        {"tan, large", m::tan, [](double x) { return std::tan(x); }, 1e-3f, 3e38f, true},
        {"atan", m::atan, [](double x) { return std::atan(x); }, 1e-30f, 1e30f, true},
        {"asin", m::asin, [](double x) { return std::asin(x); }, -1.f, 1.f, false},
        {"acos", m::acos, [](double x) { return std::acos(x); }, -1.f, 1.f, false},
        {"exp", m::exp, [](double x) { return std::exp(x); }, -110.f, 90.f, false},
        {"exp2", m::exp2, [](double x) { return std::exp2(x); }, -152.f, 130.f, false},
        {"log", [](float x) { return m::log(std::fabs(x)); }, [](double x) { return std::log(std::fabs(x)); }, 1e-44f, 3e38f, true},
        {"log2", [](float x) { return m::log2(std::fabs(x)); }, [](double x) { return std::log2(std::fabs(x)); }, 1e-44f, 3e38f, true},
        {"atan2(x, 0.7)", [](float x) { return m::atan2(x, 0.7f); }, [](double x) { return std::atan2(x, double{0.7f}); }, -100.f, 100.f, false},
        {"atan2(-0.3, x)", [](float x) { return m::atan2(-0.3f, x); }, [](double x) { return std::atan2(double{-0.3f}, x); }, -100.f, 100.f, false},
        {"pow(|x|, 1.7)", [](float x) { return m::pow(std::fabs(x), 1.7f); }, [](double x) { return std::pow(std::fabs(x), double{1.7f}); }, 1e-20f, 1e20f, true},
        {"pow(0.93, y)", [](float y) { return m::pow(0.93f, y); }, [](double y) { return std::pow(double{0.93f}, y); }, -1000.f, 1000.f, false},
    };
    for (const Accuracy& c : cases) {
        int misses = 0;
        std::int64_t worst = 0;
        float worstAt = 0;
        for (float x : inputs(c.lo, c.hi, c.logarithmic)) {
            const std::int64_t d = ulps(c.ours(x), static_cast<float>(c.reference(x)));
            misses += d != 0;
            if (d > worst) worst = d, worstAt = x;
        }
        EXPECT_LE(misses, 1) << c.name;
        EXPECT_LE(worst, 1) << c.name << " at " << worstAt;
    }
}

TEST(Maths, SpecialValuesFollowTheCStandard) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float pi = 3.14159265f, halfPi = 1.57079633f;
    struct Case {
        const char* what;
        float got, want;
    };
    const Case cases[] = {
        {"atan2(+0, -0)", m::atan2(0.f, -0.f), pi},
        {"atan2(-0, -0)", m::atan2(-0.f, -0.f), -pi},
        {"atan2(-0, +0)", m::atan2(-0.f, 0.f), -0.f},
        {"atan2(-0, -1)", m::atan2(-0.f, -1.f), -pi},
        {"atan2(1, 0)", m::atan2(1.f, 0.f), halfPi},
        {"atan2(-1, -0)", m::atan2(-1.f, -0.f), -halfPi},
        {"atan2(inf, -inf)", m::atan2(inf, -inf), 3 * pi / 4},
        {"atan2(-inf, inf)", m::atan2(-inf, inf), -pi / 4},
        {"atan2(1, -inf)", m::atan2(1.f, -inf), pi},
        {"atan2(-1, inf)", m::atan2(-1.f, inf), -0.f},
        {"atan(-inf)", m::atan(-inf), -halfPi},
        {"atan(-0)", m::atan(-0.f), -0.f},
        {"sin(-0)", m::sin(-0.f), -0.f},
        {"sin(inf)", m::sin(inf), nan},
        {"cos(0)", m::cos(0.f), 1.f},
        {"tan(-0)", m::tan(-0.f), -0.f},
        {"asin(1)", m::asin(1.f), halfPi},
        {"asin(-0)", m::asin(-0.f), -0.f},
        {"asin(1.5)", m::asin(1.5f), nan},
        {"acos(-1)", m::acos(-1.f), pi},
        {"acos(1)", m::acos(1.f), 0.f},
        {"acos(0)", m::acos(0.f), halfPi},
        {"exp(0)", m::exp(0.f), 1.f},
        {"exp(89)", m::exp(89.f), inf},
        {"exp(-104)", m::exp(-104.f), 0.f},
        {"exp(-inf)", m::exp(-inf), 0.f},
        {"exp(-103)", m::exp(-103.f), 0x1p-149f},  // a subnormal, rounded once
        {"exp2(-149)", m::exp2(-149.f), 0x1p-149f},
        {"exp2(10)", m::exp2(10.f), 1024.f},
        {"log(0)", m::log(0.f), -inf},
        {"log(-1)", m::log(-1.f), nan},
        {"log(1)", m::log(1.f), 0.f},
        {"log2(0x1p-149)", m::log2(0x1p-149f), -149.f},
        {"log2(8)", m::log2(8.f), 3.f},
        {"log2(inf)", m::log2(inf), inf},
        {"pow(nan, 0)", m::pow(nan, 0.f), 1.f},
        {"pow(1, nan)", m::pow(1.f, nan), 1.f},
        {"pow(2, nan)", m::pow(2.f, nan), nan},
        {"pow(-2, 3)", m::pow(-2.f, 3.f), -8.f},
        {"pow(-2, 2)", m::pow(-2.f, 2.f), 4.f},
        {"pow(-8, 1/3)", m::pow(-8.f, 1.f / 3), nan},
        {"pow(-0, -1)", m::pow(-0.f, -1.f), -inf},
        {"pow(-0, -2)", m::pow(-0.f, -2.f), inf},
        {"pow(-0, 3)", m::pow(-0.f, 3.f), -0.f},
        {"pow(-1, inf)", m::pow(-1.f, inf), 1.f},
        {"pow(0.5, -inf)", m::pow(0.5f, -inf), inf},
        {"pow(2, -inf)", m::pow(2.f, -inf), 0.f},
        {"pow(-inf, -3)", m::pow(-inf, -3.f), -0.f},
        {"pow(-inf, 2)", m::pow(-inf, 2.f), inf},
        {"pow(10, 39)", m::pow(10.f, 39.f), inf},
        {"pow(2, -150)", m::pow(2.f, -150.f), 0.f},
        {"pow(3, 2)", m::pow(3.f, 2.f), 9.f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(c.got) == std::bit_cast<std::uint32_t>(c.want) ||
                      (std::isnan(c.got) && std::isnan(c.want)),
                  true)
            << c.what << ": " << c.got << " (want " << c.want << ")";
    }
    float s = 0, co = 0;
    m::sincos(2.5f, s, co);
    EXPECT_EQ(s, m::sin(2.5f));
    EXPECT_EQ(co, m::cos(2.5f));
}

// sin, cos and sincos take a shorter way where its rounding is sure and the accurate way elsewhere;
// the two must give the same bits for every argument (a full sweep of all 2^32 floats found none
// apart). Sampled here where a slip would show first: floats next to multiples of pi/2, where the
// result is smallest and the reduction hardest; the edges of the shorter way's range; subnormals,
// zeros, the largest floats, infinities and NaNs; and a dense spread over the whole range.
TEST(Maths, TheShorterWayGivesTheAccurateBits) {
    std::vector<float> xs;
    auto around = [&xs](float centre, int steps) {
        const std::uint32_t c = std::bit_cast<std::uint32_t>(centre);
        for (int i = -steps; i <= steps; ++i) {
            const float f = std::bit_cast<float>(c + static_cast<std::uint32_t>(i));
            xs.push_back(f);
            xs.push_back(-f);
        }
    };
    for (int k = 1; k <= 700; ++k) around(static_cast<float>(k * 1.5707963267948966), 40);
    for (double k = 701; k < 1e7; k *= 1.37) around(static_cast<float>(std::floor(k) * 1.5707963267948966), 8);
    for (float edge : {0x1p-20f, 0x1p10f, 0x1p-126f, 0x1p-149f * 64, 3.4028234e38f, 0.785398163f}) around(edge, 64);
    const float inf = std::numeric_limits<float>::infinity();
    for (float f : {0.f, -0.f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), std::bit_cast<float>(0xff800001u),
                    std::bit_cast<float>(0x7fc12345u), 1e38f, 0x1p24f, 0x1p-149f})
        xs.push_back(f);
    for (float f : inputs(0x1p-22f, 0x1p11f, true, 300000)) xs.push_back(f);
    for (float f : inputs(-1024.f, 1024.f, false, 300000)) xs.push_back(f);

    int misses = 0;
    for (float x : xs) {
        float s = 0, c = 0, sWant = 0, cWant = 0;
        m::sincos(x, s, c);
        m::accurate::sincos(x, sWant, cWant);
        const std::uint32_t got[] = {std::bit_cast<std::uint32_t>(m::sin(x)), std::bit_cast<std::uint32_t>(m::cos(x)),
                                     std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(c)};
        const std::uint32_t want[] = {std::bit_cast<std::uint32_t>(m::accurate::sin(x)), std::bit_cast<std::uint32_t>(m::accurate::cos(x)),
                                      std::bit_cast<std::uint32_t>(sWant), std::bit_cast<std::uint32_t>(cWant)};
        const char* names[] = {"sin", "cos", "sincos's sin", "sincos's cos"};
        for (int i = 0; i < 4; ++i) {
            if (got[i] == want[i]) continue;
            if (++misses <= 10)
                ADD_FAILURE() << names[i] << "(" << std::hexfloat << x << ") = " << std::bit_cast<float>(got[i]) << ", accurate "
                              << std::bit_cast<float>(want[i]);
        }
    }
    EXPECT_EQ(misses, 0) << "of " << xs.size() << " arguments";
}

// pow's shorter way likewise: bases of every size and both signs against the exponents physics and
// drawing use, exponents of every size against a few bases, bases next to 1 with large exponents
// (where the logarithm must stay exact to its last bits), results near e^80 and e^-80 from any base
// near 1, and results at the edge of the shorter way's range (e^87 and e^-87) and of the floats.
TEST(Maths, PowsShorterWayGivesTheAccurateBits) {
    std::vector<std::pair<float, float>> cases;
    const std::vector<float> anyX = inputs(0x1p-149f, 3.4e38f, true, 40000);
    for (float y : {1.f / 60, 0.02f, 2.2f, 1.f / 2.2f, -0.5f, 3.f, -2.f, 1e-5f, 100.f, -37.3f})
        for (float x : anyX) cases.emplace_back(x, y);
    for (float x : {0.93f, 0.99f, 1.0001f, 2.5f, 1e-3f, 7.389f, 0.125f * 3})
        for (float y : inputs(1e-8f, 1e4f, true, 20000)) cases.emplace_back(x, y);
    for (int i = -3000; i <= 3000; ++i) {
        const float nearOne = std::bit_cast<float>(std::bit_cast<std::uint32_t>(1.f) + static_cast<std::uint32_t>(i));
        for (float y : {1e3f, -1e5f, 1e7f, 3.3e9f}) cases.emplace_back(nearOne, y);
    }
    // Results near e^80 and e^-80 from bases between 0.7 and 1.42: a slip in the logarithm's last
    // bits shows most where |y| is large.
    std::vector<float> bases = inputs(0.7f, 1.42f, true, 20000);
    for (int k = -4096; k <= 4096; ++k) bases.push_back(1.f + static_cast<float>(k) * 0x1p-18f);  // within 2^-6 of 1
    for (float x : bases)
        if (x > 0 && x != 1.f)
            for (double t : {80.0, -80.0, 40.0, -20.0})
                cases.emplace_back(x, static_cast<float>(t / std::log(static_cast<double>(x))));
    const float e = 2.71828183f;
    for (float t : {87.f, -87.f, 88.7f, -103.f, 86.9999f})
        for (int i = -500; i <= 500; ++i)
            cases.emplace_back(e, std::bit_cast<float>(std::bit_cast<std::uint32_t>(t) + static_cast<std::uint32_t>(i)));

    int misses = 0;
    for (const auto& [x, y] : cases) {
        const std::uint32_t got = std::bit_cast<std::uint32_t>(m::pow(x, y)), want = std::bit_cast<std::uint32_t>(m::accurate::pow(x, y));
        if (got != want && ++misses <= 10)
            ADD_FAILURE() << "pow(" << std::hexfloat << x << ", " << y << ") = " << std::bit_cast<float>(got) << ", accurate "
                          << std::bit_cast<float>(want);
    }
    EXPECT_EQ(misses, 0) << "of " << cases.size() << " arguments";
}

// The bits every build gives: a digest of each function over fixed inputs, the same in the desktop
// and the web build's run of this test (recordings replay across them only while it holds). A change
// to the functions that moves a single bit changes a digest; then every golden recording is to be
// made again, and these with it.
TEST(Maths, DigestsAreTheSameOnEveryPlatform) {
    struct Digest {
        const char* name;
        std::function<float(float)> f;
        float lo, hi;
        bool logarithmic;
        std::uint64_t want;
    };
    const Digest digests[] = {
        {"sin", m::sin, 1e-6f, 1e6f, true, 0x418546e1a380d62dull},
        {"cos", m::cos, 1e-6f, 1e6f, true, 0x4b2d1b3a0fd810deull},
        {"tan", m::tan, 1e-6f, 1e6f, true, 0x51962c7839ad7454ull},
        {"atan", m::atan, 1e-6f, 1e6f, true, 0x33197827225c425aull},
        {"atan2", [](float x) { return m::atan2(x, 1.f - x); }, -4.f, 4.f, false, 0x8b9a20513cdfb44full},
        {"asin", m::asin, -1.f, 1.f, false, 0xf00e18dce8473717ull},
        {"acos", m::acos, -1.f, 1.f, false, 0xee8fb375b887df84ull},
        {"exp", m::exp, -100.f, 88.f, false, 0x3b52424ad241c91full},
        {"log2", [](float x) { return m::log2(std::fabs(x)); }, 1e-30f, 1e30f, true, 0x6a698fe5b3545a0bull},
        {"pow", [](float x) { return m::pow(std::fabs(x), 2.2f); }, 1e-10f, 1e10f, true, 0xedc0ab963b5926faull},
    };
    for (const Digest& d : digests) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (float x : inputs(d.lo, d.hi, d.logarithmic, 20000)) {
            h ^= std::bit_cast<std::uint32_t>(d.f(x));
            h *= 0x100000001b3ull;
        }
        EXPECT_EQ(h, d.want) << d.name << ": 0x" << std::hex << h;
    }
}

// The C library's names are the engine's functions in this program: its own calls, glm's and, on
// the desktop, those of Bullet's shared library, which the dynamic linker binds to the program's
// definitions before the C library's.
TEST(Maths, TheCLibraryNamesAreTheEngines) {
    float (*volatile sinByName)(float) = &sinf;
    float (*volatile atan2ByName)(float, float) = &atan2f;
    for (float x : inputs(-50.f, 50.f, false, 2000)) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(sinByName(x)), std::bit_cast<std::uint32_t>(m::sin(x))) << x;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(atan2ByName(x, 0.3f)), std::bit_cast<std::uint32_t>(m::atan2(x, 0.3f))) << x;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(std::cos(x)), std::bit_cast<std::uint32_t>(m::cos(x))) << x;
    }
#ifndef __EMSCRIPTEN__
    void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libm, nullptr);
    for (const char* name : {"sinf", "cosf", "sincosf", "atan2f", "acosf", "asinf", "powf"}) {
        void* bound = dlsym(RTLD_DEFAULT, name);
        EXPECT_NE(bound, nullptr) << name;
        EXPECT_NE(bound, dlsym(libm, name)) << name << " binds to the C library's";
    }
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "sinf"), reinterpret_cast<void*>(&sinf));
    dlclose(libm);
#endif
}
