#include "engine/maths/maths.h"

#include "engine/maths/accurate.h"

#include <bit>
#include <cstdint>
#include <limits>

// Everything here is computed in double from + - * / and sqrt, and rounded to float once at the end:
// double's 53 bits hold the float result with about 29 bits to spare, so the one rounding gives the
// float nearest the true value unless that value lies within 2^-50 of a halfway point. The build
// compiles this without contraction into fused multiply-add (-ffp-contract=off), and neither
// platform has excess precision (SSE2, WebAssembly), so each operation rounds the same everywhere.
// No C library function is called: this file is what the C library's names resolve to.
//
// The functions the simulation calls most (sin, cos, sincos and pow) first try a shorter way:
// polynomials of lower degree, and tables for pow, whose error bounds are known. Where that result
// lies far enough from every halfway point between two floats, the accurate way (namespace
// accurate) would round to the same float, so it is the answer; otherwise (about one argument in
// 200) the accurate way is taken. The results are the same bits either way.

namespace engine::maths {
namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiOver2 = 0x1.921fb54442d18p+0;
constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts: the first two of 33 bits, so n times either is exact for |n| < 2^20.
constexpr double kPiOver2Part1 = 0x1.921fb544p+0;
constexpr double kPiOver2Part2 = 0x1.0b4611a6p-34;
constexpr double kPiOver2Part3 = 0x1.3198a2e037073p-69;
constexpr double kPiOver2Rest1 = 0x1.0b4611a626331p-34;  // pi/2 less the first part, to 53 bits
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
// ln 2 in two parts, the first of 32 bits, so k times it is exact for |k| < 2^21.
constexpr double kLn2Hi = 0x1.62e42feep-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;

// The binary digits of 2/pi, 32 a word, from the first after the point.
constexpr std::uint32_t kTwoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                            0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0};

// atan(k/8) for k = 0..8.
constexpr double kAtanEighths[] = {0.0,
                                   0x1.fd5ba9aac2f6ep-4,
                                   0x1.f5b75f92c80ddp-3,
                                   0x1.6f61941e4def1p-2,
                                   0x1.dac670561bb4fp-2,
                                   0x1.1e00babdefeb4p-1,
                                   0x1.4978fa3269ee1p-1,
                                   0x1.700a7c5784634p-1,
                                   0x1.921fb54442d18p-1};

float quietNaN() { return std::numeric_limits<float>::quiet_NaN(); }
float infinity() { return std::numeric_limits<float>::infinity(); }
bool isNaN(float x) { return (std::bit_cast<std::uint32_t>(x) & 0x7fffffffu) > 0x7f800000u; }
bool isInf(float x) { return (std::bit_cast<std::uint32_t>(x) & 0x7fffffffu) == 0x7f800000u; }
bool signBit(float x) { return (std::bit_cast<std::uint32_t>(x) >> 31) != 0; }
double absD(double x) { return x < 0 ? -x : x; }
double sqrtD(double x) { return __builtin_sqrt(x); }  // an exact IEEE operation on every platform

// Nearest integer, ties to even, for |t| < 2^51 (adding 1.5 * 2^52 leaves no fraction bits).
double nearestInt(double t) {
    constexpr double kShift = 0x1.8p52;
    return (t + kShift) - kShift;
}

// 2^k for -1022 <= k <= 1023.
double pow2(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52); }

// 32 digits of 2/pi from digit `first` on (the first after the point is 1; those before it are 0).
std::uint64_t twoOverPiDigits(int first) {
    if (first < 1) return first <= -31 ? 0 : twoOverPiDigits(1) >> (1 - first);
    const int word = (first - 1) / 32, shift = (first - 1) % 32;
    const std::uint64_t hi = kTwoOverPiBits[word], lo = kTwoOverPiBits[word + 1];
    return shift == 0 ? hi : ((hi << shift) | (lo >> (32 - shift))) & 0xffffffffu;
}

// x = n * pi/2 + r with |r| <= about pi/4; r returned, the quadrant (n mod 4) in `quadrant`.
double reduce(float x, int& quadrant) {
    const double d = x;
    const double a = absD(d);
    if (a <= kPiOver4) {
        quadrant = 0;
        return d;
    }
    if (a < 0x1p20) {
        const double n = nearestInt(d * kTwoOverPi);
        quadrant = static_cast<int>(static_cast<std::int64_t>(n) & 3);
        // Up to 2^10 the third part's share lies below 2^-76, under what the result keeps even for
        // the float closest to a multiple of pi/2 there.
        if (a < 0x1p10) return (d - n * kPiOver2Part1) - n * kPiOver2Rest1;
        return ((d - n * kPiOver2Part1) - n * kPiOver2Part2) - n * kPiOver2Part3;
    }
    // Large arguments: |x| = m 2^e exactly, and x 2/pi = sum over the digits t_i of 2/pi of
    // m t_i 2^(e-i). The digits up to e-2 add multiples of 4, which leave the quadrant and the angle
    // as they are; the 96 from e-1 on, multiplied out in integers, give |x| 2/pi modulo 4 as the
    // product over 2^94.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7fffffffu;
    const std::uint64_t m = (bits & 0x7fffffu) | 0x800000u;
    const int e = static_cast<int>(bits >> 23) - 150;  // >= -3 here
    const int first = e - 1;
    const std::uint64_t w0 = twoOverPiDigits(first), w1 = twoOverPiDigits(first + 32), w2 = twoOverPiDigits(first + 64);
    const std::uint64_t p2 = m * w2, p1 = m * w1 + (p2 >> 32), p0 = m * w0 + (p1 >> 32);
    const std::uint64_t low = p2 & 0xffffffffu, mid = p1 & 0xffffffffu;
    int n = static_cast<int>((p0 >> 30) & 3);
    // The fraction's first 64 bits, and its last 30.
    const std::uint64_t top = ((p0 & 0x3fffffffu) << 34) | (mid << 2) | (low >> 30);
    if (top >> 63) ++n;  // a fraction of a half or more belongs to the next quadrant, as a negative one
    const double fraction = static_cast<double>(std::bit_cast<std::int64_t>(top)) * 0x1p-64 +
                            static_cast<double>(low & 0x3fffffffu) * 0x1p-94;
    double r = fraction * kPiOver2;
    if (x < 0) {
        r = -r;
        n = -n;
    }
    quadrant = n & 3;
    return r;
}

// sin and cos on [-pi/4, pi/4]: minimax polynomials in z = r^2 whose error is below 2^-58, evaluated
// in pairs (z^2, z^4) rather than one long chain, which halves the wait on each multiply.
double sinKernel(double r, double z) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03, S3 = -1.98412698298579493134e-04,
                     S4 = 2.75573137070700676789e-06, S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z2 = z * z, z4 = z2 * z2;
    return r + r * z * ((S1 + z * S2) + z2 * (S3 + z * S4) + z4 * (S5 + z * S6));
}
double cosKernel(double z) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
                     C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z2 = z * z, z4 = z2 * z2;
    return 1.0 - 0.5 * z + z2 * ((C1 + z * C2) + z2 * (C3 + z * C4) + z4 * (C5 + z * C6));
}

// The shorter sin and cos on [-pi/4, pi/4] (to 1.0001 pi/4): polynomials in z = r^2 fitted at
// Chebyshev nodes, of relative error below 2^-35.6 (sin) and 2^-39.5 (cos), found at 4,000 points
// of the interval in 50-digit arithmetic. Evaluated in double they round to within 2^-51 of that.
double quickSinKernel(double r, double z) {
    constexpr double S1 = -0x1.555555545dd83p-3, S2 = 0x1.11110deeb33b2p-7, S3 = -0x1.a013a6edc8f34p-13,
                     S4 = 0x1.6dbdd26f56d2dp-19;
    const double z2 = z * z;
    return r + r * z * ((S1 + z * S2) + z2 * (S3 + z * S4));
}
double quickCosKernel(double z) {
    constexpr double C1 = 0x1.5555555502be6p-5, C2 = -0x1.6c16bf5495185p-10, C3 = 0x1.a015c40ec65ecp-16,
                     C4 = -0x1.25242a3a17327p-22;
    const double z2 = z * z;
    return 1.0 - 0.5 * z + z2 * ((C1 + z * C2) + z2 * (C3 + z * C4));
}

// Whether the float nearest `v` is also the float nearest every value within 2^-34 |v| of it, for
// a `v` whose float is normal. The 29 bits a double keeps below a float's last are compared with the
// halfway pattern 2^28: one step of those bits is at least 2^-53 |v|, so more than 2^19 steps from
// that pattern is more than 2^-34 |v| from the halfway point. The shorter sin and cos kernels and
// the accurate ones (error under 2^-50, rounding included) evaluated at the same r differ by less
// than 2^-35.5 of the value, and pow's shorter way and its accurate one (expD of y logD(x)) by
// less than 2^-36.9, so where this holds both round to the same float.
bool roundsAsAccurate(double v) {
    constexpr std::uint64_t kHalf = 0x10000000, kMargin = 0x80000;
    const std::uint64_t tail = std::bit_cast<std::uint64_t>(v) & 0x1fffffff;
    return tail - (kHalf - kMargin) > 2 * kMargin;  // unsigned: false only within the margin
}

// 2^(j/32) for j = 0..31, each the nearest double.
constexpr double kExp2Of32nds[] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0, 0x1.172b83c7d517bp+0,
    0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0, 0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0,
    0x1.3dea64c123422p+0, 0x1.44e086061892dp+0, 0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0,
    0x1.6247eb03a5585p+0, 0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0, 0x1.ae89f995ad3adp+0,
    0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0, 0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0,
    0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0};
constexpr double kThirtyTwoOverLn2 = 0x1.71547652b82fep+5;
// ln2/32 in two parts, the first of 40 bits, so k times it is exact for |k| < 2^13.
constexpr double kLn2Over32Hi = 0x1.62e42fefa4000p-6;
constexpr double kLn2Over32Lo = -0x1.8432a1b0e2634p-48;

// The shorter e^t, for |t| <= 87 (where e^t is a normal float): t = (32 e + j) ln2/32 + r with
// |r| <= ln2/64, so e^t = 2^e 2^(j/32) e^r, e^r from its series to r^5 (error below 2^-48.6). With
// the table's rounding and the products' it lies within 2^-47 of e^t, much closer than expD's
// series to r^14, which makes about three times the work.
double quickExp(double t) {
    const double k = nearestInt(t * kThirtyTwoOverLn2);
    const double r = (t - k * kLn2Over32Hi) - k * kLn2Over32Lo;
    const int ki = static_cast<int>(k);
    const int j = ki & 31, e = (ki - j) / 32;
    const double r2 = r * r;
    const double p = (1.0 + r) + r2 * ((0.5 + r * (1.0 / 6)) + r2 * (1.0 / 24 + r * (1.0 / 120)));
    return kExp2Of32nds[j] * pow2(e) * p;  // the scaling is exact, and waits on nothing
}

// The shorter log, for pow: x = 2^e m with m in [1, 2); the first 7 bits of m's fraction pick a
// step c (from the 54th step on, one for m/2 and e + 1, so that the steps below 1 come out as small
// logarithms too) with 1/c of 9 bits, so m/c - 1 = u is exact and |u| <= 2^-7. The two steps around
// 1 have c = 1.
struct LogStep {
    double inverse;  // 1/c, halved from the 54th step on
    double log;      // log c
};
constexpr LogStep kLogSteps[] = {
    {0x1.0000000000000p+0, 0.0}, {0x1.fa00000000000p-1, 0x1.82448a388a2aap-7},
    {0x1.f600000000000p-1, 0x1.432a925980cc1p-6}, {0x1.f200000000000p-1, 0x1.c63d2ec14aaf2p-6},
    {0x1.ef00000000000p-1, 0x1.149e3e4005a8dp-5}, {0x1.eb00000000000p-1, 0x1.5715c4c03ceefp-5},
    {0x1.e700000000000p-1, 0x1.9a187b573de7cp-5}, {0x1.e400000000000p-1, 0x1.ccb73cdddb2ccp-5},
    {0x1.e000000000000p-1, 0x1.08598b59e3a07p-4}, {0x1.dd00000000000p-1, 0x1.2207b5c78549ep-4},
    {0x1.d900000000000p-1, 0x1.4485e03dbdfadp-4}, {0x1.d600000000000p-1, 0x1.5e95a4d9791cbp-4},
    {0x1.d200000000000p-1, 0x1.8197e2f40e3f0p-4}, {0x1.cf00000000000p-1, 0x1.9c0c32d4d2548p-4},
    {0x1.cc00000000000p-1, 0x1.b6ac88dad5b1cp-4}, {0x1.c900000000000p-1, 0x1.d179788219364p-4},
    {0x1.c600000000000p-1, 0x1.ec739830a1120p-4}, {0x1.c200000000000p-1, 0x1.08598b59e3a07p-3},
    {0x1.bf00000000000p-1, 0x1.160c8024b27b1p-3}, {0x1.bc00000000000p-1, 0x1.23d712a49c202p-3},
    {0x1.b900000000000p-1, 0x1.31b994d3a4f85p-3}, {0x1.b600000000000p-1, 0x1.3fb45a59928ccp-3},
    {0x1.b300000000000p-1, 0x1.4dc7b897bc1c8p-3}, {0x1.b100000000000p-1, 0x1.5737cc9018cddp-3},
    {0x1.ae00000000000p-1, 0x1.6574ebe8c133ap-3}, {0x1.ab00000000000p-1, 0x1.73cb9074fd14dp-3},
    {0x1.a800000000000p-1, 0x1.823c16551a3c2p-3}, {0x1.a500000000000p-1, 0x1.90c6db9fcbcd9p-3},
    {0x1.a300000000000p-1, 0x1.9a8778debaa38p-3}, {0x1.a000000000000p-1, 0x1.a93ed3c8ad9e3p-3},
    {0x1.9d00000000000p-1, 0x1.b811730b823d2p-3}, {0x1.9b00000000000p-1, 0x1.c2028ab17f9b4p-3},
    {0x1.9800000000000p-1, 0x1.d1037f2655e7bp-3}, {0x1.9600000000000p-1, 0x1.db13db0d48940p-3},
    {0x1.9300000000000p-1, 0x1.ea4449f04aaf5p-3}, {0x1.9100000000000p-1, 0x1.f474b134df229p-3},
    {0x1.8e00000000000p-1, 0x1.01eae5626c691p-2}, {0x1.8c00000000000p-1, 0x1.07138604d5862p-2},
    {0x1.8a00000000000p-1, 0x1.0c42d676162e3p-2}, {0x1.8700000000000p-1, 0x1.14167ef367783p-2},
    {0x1.8500000000000p-1, 0x1.1956d3b9bc2fap-2}, {0x1.8300000000000p-1, 0x1.1e9e1678899f4p-2},
    {0x1.8000000000000p-1, 0x1.269621134db92p-2}, {0x1.7e00000000000p-1, 0x1.2bef07cdc9354p-2},
    {0x1.7c00000000000p-1, 0x1.314f1e1d35ce4p-2}, {0x1.7a00000000000p-1, 0x1.36b6776be1117p-2},
    {0x1.7800000000000p-1, 0x1.3c25277333184p-2}, {0x1.7500000000000p-1, 0x1.44591e0539f49p-2},
    {0x1.7300000000000p-1, 0x1.49da7f3bcc41fp-2}, {0x1.7100000000000p-1, 0x1.4f637ebba9810p-2},
    {0x1.6f00000000000p-1, 0x1.54f431b7be1a9p-2}, {0x1.6d00000000000p-1, 0x1.5a8cadbbedfa1p-2},
    {0x1.6b00000000000p-1, 0x1.602d08af091ecp-2}, {0x1.6900000000000p-1, -0x1.5ff3070a793d4p-2},
    {0x1.6700000000000p-1, -0x1.5a42ab0f4cfe2p-2}, {0x1.6500000000000p-1, -0x1.548a2c3add263p-2},
    {0x1.6300000000000p-1, -0x1.4ec973260026ap-2}, {0x1.6100000000000p-1, -0x1.49006804009d1p-2},
    {0x1.5f00000000000p-1, -0x1.432ef2a04e814p-2}, {0x1.5e00000000000p-1, -0x1.404308686a7e4p-2},
    {0x1.5c00000000000p-1, -0x1.3a64c556945eap-2}, {0x1.5a00000000000p-1, -0x1.347dd9a987d55p-2},
    {0x1.5800000000000p-1, -0x1.2e8e2bae11d31p-2}, {0x1.5600000000000p-1, -0x1.2895a13de86a3p-2},
    {0x1.5400000000000p-1, -0x1.22941fbcf7966p-2}, {0x1.5300000000000p-1, -0x1.1f8ff9e48a2f3p-2},
    {0x1.5100000000000p-1, -0x1.1980d2dd4236fp-2}, {0x1.4f00000000000p-1, -0x1.136870293a8b0p-2},
    {0x1.4e00000000000p-1, -0x1.1058bf9ae4ad5p-2}, {0x1.4c00000000000p-1, -0x1.0a324e27390e3p-2},
    {0x1.4a00000000000p-1, -0x1.0402594b4d041p-2}, {0x1.4900000000000p-1, -0x1.00e6c45ad501dp-2},
    {0x1.4700000000000p-1, -0x1.f550a564b7b37p-3}, {0x1.4500000000000p-1, -0x1.e8c0252aa5a60p-3},
    {0x1.4400000000000p-1, -0x1.e27076e2af2e6p-3}, {0x1.4200000000000p-1, -0x1.d5c216b4fbb91p-3},
    {0x1.4000000000000p-1, -0x1.c8ff7c79a9a22p-3}, {0x1.3f00000000000p-1, -0x1.c2968558c18c1p-3},
    {0x1.3d00000000000p-1, -0x1.b5b519e8fb5a4p-3}, {0x1.3c00000000000p-1, -0x1.af3c94e80bff3p-3},
    {0x1.3a00000000000p-1, -0x1.a23bc1fe2b563p-3}, {0x1.3900000000000p-1, -0x1.9bb362e7dfb83p-3},
    {0x1.3700000000000p-1, -0x1.8e928de886d41p-3}, {0x1.3600000000000p-1, -0x1.87fa06520c911p-3},
    {0x1.3400000000000p-1, -0x1.7ab890210d909p-3}, {0x1.3300000000000p-1, -0x1.740f8f54037a5p-3},
    {0x1.3200000000000p-1, -0x1.6d60fe719d21dp-3}, {0x1.3000000000000p-1, -0x1.5ff3070a793d4p-3},
    {0x1.2f00000000000p-1, -0x1.59338d9982086p-3}, {0x1.2d00000000000p-1, -0x1.4ba36f39a55e5p-3},
    {0x1.2c00000000000p-1, -0x1.44d2b6ccb7d1ep-3}, {0x1.2b00000000000p-1, -0x1.3dfc2b0ecc62ap-3},
    {0x1.2900000000000p-1, -0x1.303d718e47fd3p-3}, {0x1.2800000000000p-1, -0x1.29552f81ff523p-3},
    {0x1.2700000000000p-1, -0x1.2266f190a5acbp-3}, {0x1.2500000000000p-1, -0x1.14785846742acp-3},
    {0x1.2400000000000p-1, -0x1.0d77e7cd08e59p-3}, {0x1.2300000000000p-1, -0x1.0671512ca596ep-3},
    {0x1.2100000000000p-1, -0x1.f0a30c01162a6p-4}, {0x1.2000000000000p-1, -0x1.e27076e2af2e6p-4},
    {0x1.1f00000000000p-1, -0x1.d4313d66cb35dp-4}, {0x1.1e00000000000p-1, -0x1.c5e548f5bc743p-4},
    {0x1.1c00000000000p-1, -0x1.a926d3a4ad563p-4}, {0x1.1b00000000000p-1, -0x1.9ab42462033adp-4},
    {0x1.1a00000000000p-1, -0x1.8c345d6319b21p-4}, {0x1.1900000000000p-1, -0x1.7da766d7b12cdp-4},
    {0x1.1700000000000p-1, -0x1.60658a93750c4p-4}, {0x1.1600000000000p-1, -0x1.51b073f06183fp-4},
    {0x1.1500000000000p-1, -0x1.42edcbea646f0p-4}, {0x1.1400000000000p-1, -0x1.341d7961bd1d1p-4},
    {0x1.1300000000000p-1, -0x1.253f62f0a1417p-4}, {0x1.1200000000000p-1, -0x1.16536eea37ae1p-4},
    {0x1.1000000000000p-1, -0x1.f0a30c01162a6p-5}, {0x1.0f00000000000p-1, -0x1.d276b8adb0b52p-5},
    {0x1.0e00000000000p-1, -0x1.b42dd711971bfp-5}, {0x1.0d00000000000p-1, -0x1.95c830ec8e3ebp-5},
    {0x1.0c00000000000p-1, -0x1.77458f632dcfcp-5}, {0x1.0b00000000000p-1, -0x1.58a5bafc8e4d5p-5},
    {0x1.0a00000000000p-1, -0x1.39e87b9febd60p-5}, {0x1.0900000000000p-1, -0x1.1b0d98923d980p-5},
    {0x1.0800000000000p-1, -0x1.f829b0e783300p-6}, {0x1.0700000000000p-1, -0x1.b9fc027af9198p-6},
    {0x1.0600000000000p-1, -0x1.7b91b07d5b11bp-6}, {0x1.0500000000000p-1, -0x1.3cea44346a575p-6},
    {0x1.0400000000000p-1, -0x1.fc0a8b0fc03e4p-7}, {0x1.0300000000000p-1, -0x1.7dc475f810a77p-7},
    {0x1.0200000000000p-1, -0x1.fe02a6b106789p-8}, {0x1.0000000000000p-1, 0.0}};

// log x for a positive finite double x that is a float: e ln2 + log c + log(1 + u), the last from its
// series to u^6 (error below |u|^7 / 7). Its error relative to log x is below 2^-43.5: the table's
// and the sums' roundings (2^-53.5) count only where log x is 2^-8 or more.
double quickLog(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const int j = static_cast<int>((bits >> 45) & 127);
    const int e = static_cast<int>(bits >> 52) - 1023 + (j >= 53 ? 1 : 0);
    const double m = std::bit_cast<double>((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const LogStep& step = kLogSteps[j];
    const double u = m * step.inverse - 1.0;  // m has 24 bits, 1/c 9: the product and the difference are exact
    const double u2 = u * u;
    const double p = u + u2 * ((-0.5 + u * (1.0 / 3)) + u2 * ((-0.25 + u * 0.2) + u2 * (-1.0 / 6)));
    return (e * kLn2Hi + (step.log + e * kLn2Lo)) + p;  // the sum before p needs no wait on it
}

// The reduction of the shorter way, for 2^-20 <= |x| < 2^10: the same r and quadrant as reduce()
// gives there (below pi/4 the nearest n is 0, which leaves x as it is), without its branches.
double quickReduce(double d, int& quadrant) {
    const double n = nearestInt(d * kTwoOverPi);
    quadrant = static_cast<int>(static_cast<std::int64_t>(n) & 3);
    return (d - n * kPiOver2Part1) - n * kPiOver2Rest1;
}
// Whether 2^-20 <= |d| < 2^10 (false for NaN): sin's result is then a normal float, and far from
// zero, whose sign the kernel would not keep.
bool inQuickRange(double d) {
    const double a = __builtin_fabs(d);
    return a >= 0x1p-20 && a < 0x1p10;
}
// cos's result is near 1 for small arguments, so its shorter way takes every |d| < 2^10.
bool inQuickCosRange(double d) { return __builtin_fabs(d) < 0x1p10; }

// atan on [0, 1]: atan(c) + atan((t - c) / (1 + t c)) for the nearest c = k/8, whose series in a
// quotient of at most 1/16 is below 2^-57 after seven terms.
double atanUnit(double t) {
    const int k = static_cast<int>(nearestInt(t * 8));
    const double c = k / 8.0;
    const double u = (t - c) / (1.0 + t * c);
    const double z = u * u;
    const double s =
        u - u * z * (1.0 / 3 - z * (1.0 / 5 - z * (1.0 / 7 - z * (1.0 / 9 - z * (1.0 / 11 - z * (1.0 / 13 - z * (1.0 / 15)))))));
    return kAtanEighths[k] + s;
}
// atan for any finite or infinite t >= 0.
double atanPositive(double t) { return t <= 1.0 ? atanUnit(t) : kPiOver2 - atanUnit(1.0 / t); }

// The angle of (x, y), both finite and not both zero, in [-pi, pi].
double angle(double y, double x, bool xNegative) {
    const double ax = absD(x), ay = absD(y);
    double a = ay <= ax ? atanUnit(ay / ax) : kPiOver2 - atanUnit(ax / ay);
    if (xNegative) a = kPi - a;
    return y < 0 || (y == 0 && std::bit_cast<std::uint64_t>(y) >> 63) ? -a : a;
}

// e^x for |x| below about 745: x = k ln2 + r, |r| <= ln2/2, e^r from its series to r^14.
double expD(double x) {
    const double k = nearestInt(x * kInvLn2);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    double s = 1.0 / 87178291200;  // 1/14!
    constexpr double kInverseFactorials[] = {1.0 / 6227020800, 1.0 / 479001600, 1.0 / 39916800, 1.0 / 3628800, 1.0 / 362880,
                                             1.0 / 40320,      1.0 / 5040,      1.0 / 720,      1.0 / 120,     1.0 / 24,
                                             1.0 / 6,          0.5,             1.0,            1.0};
    for (double f : kInverseFactorials) s = s * r + f;
    const int ki = static_cast<int>(k);
    // Split the scale in two so that neither factor leaves double's range.
    return s * pow2(ki / 2) * pow2(ki - ki / 2);
}

// 2^t for |t| below about 1000: an integer power times 2^f for the exact fraction f = t - k.
double exp2D(double t) {
    const double k = nearestInt(t);
    const int ki = static_cast<int>(k);
    return expD((t - k) * kLn2) * pow2(ki / 2) * pow2(ki - ki / 2);
}

// The natural logarithm of a positive finite double: x = m 2^e with m in [sqrt(1/2), sqrt(2)),
// log m = 2 atanh((m - 1)/(m + 1)), whose series is below 2^-57 after eleven terms.
double logD(double x) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    int e = static_cast<int>(bits >> 52) - 1023;
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
    double m = std::bit_cast<double>(bits);  // [1, 2)
    if (m > 0x1.6a09e667f3bcdp+0) {
        m *= 0.5;
        ++e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    constexpr double kOddInverses[] = {1.0 / 21, 1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3};
    double p = 1.0 / 23;
    for (double f : kOddInverses) p = p * z + f;
    const double logM = 2.0 * s + 2.0 * s * z * p;
    return e * kLn2Hi + (logM + e * kLn2Lo);
}

float fromDouble(double d) { return static_cast<float>(d); }

bool isOddInteger(float y) {
    const float a = y < 0 ? -y : y;
    if (!(a < 0x1p24f)) return false;  // every float from 2^24 up is even (or not finite)
    const auto i = static_cast<std::int32_t>(a);
    return static_cast<float>(i) == a && (i & 1);
}
bool isInteger(float y) {
    const float a = y < 0 ? -y : y;
    if (!(a < 0x1p23f)) return !isInf(y) && !isNaN(y);  // from 2^23 up every float is an integer
    return static_cast<float>(static_cast<std::int32_t>(a)) == a;
}

// pow's special cases (zeros, infinities, NaN, a y of 0, an x of 1, a negative x with a y that is
// no integer), as the C standard's powf gives them: true with `result` set for those. Otherwise false,
// with `negative` set when the result is negative (a negative x, an odd y); what is left is |x|^y for
// a positive finite |x| other than 1 and a finite y other than 0.
bool powSpecialCase(float x, float y, float& result, bool& negative) {
    if (y == 0 || x == 1.f) return result = 1.f, true;
    if (isNaN(x)) return result = x, true;
    if (isNaN(y)) return result = y, true;
    const bool oddY = isOddInteger(y);
    const float ax = x < 0 ? -x : x;
    if (isInf(y)) {
        if (ax == 1.f) return result = 1.f, true;
        return result = (ax < 1.f) == (y < 0) ? infinity() : 0.f, true;
    }
    if (x == 0) {
        const float r = y < 0 ? infinity() : 0.f;
        return result = oddY && signBit(x) ? -r : r, true;
    }
    if (isInf(x)) {
        const float r = y < 0 ? 0.f : infinity();
        return result = oddY && x < 0 ? -r : r, true;
    }
    if (x < 0 && !isInteger(y)) return result = quietNaN(), true;
    negative = x < 0 && oddY;
    return false;
}

bool isPowerOfTwo(float ax) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(ax);
    return (bits & 0x7fffffu) == 0 && (bits >> 23) != 0;
}

// ax^y the accurate way, for what powSpecialCase leaves.
float powOfPositive(float ax, float y) {
    if (isPowerOfTwo(ax)) {
        // 2^(e y) with e y exact, so an exact result (a tie below the smallest float too) rounds as
        // the true value does.
        const double t = static_cast<double>(static_cast<int>(std::bit_cast<std::uint32_t>(ax) >> 23) - 127) * y;
        return fromDouble(t > 300 ? 0x1p300 : t < -300 ? 0.0 : exp2D(t));
    }
    const double t = static_cast<double>(y) * logD(ax);
    if (t > 200) return fromDouble(0x1p300);
    if (t < -200) return 0.f;
    return fromDouble(expD(t));
}

}  // namespace

// Kept out of line, so that the shorter way stays a small function with nothing to save on entry.
namespace accurate {
[[gnu::noinline]] void sincos(float x, float& s, float& c) {
    if (isNaN(x) || isInf(x)) {
        s = c = isNaN(x) ? x : quietNaN();
        return;
    }
    if (x == 0) {
        s = x, c = 1.f;
        return;
    }
    int q = 0;
    const double r = reduce(x, q);
    const double z = r * r;
    const double sr = sinKernel(r, z), cr = cosKernel(z);
    switch (q) {
        case 0: s = fromDouble(sr), c = fromDouble(cr); break;
        case 1: s = fromDouble(cr), c = fromDouble(-sr); break;
        case 2: s = fromDouble(-sr), c = fromDouble(-cr); break;
        default: s = fromDouble(-cr), c = fromDouble(sr); break;
    }
}

[[gnu::noinline]] float sin(float x) {
    if (isNaN(x) || isInf(x)) return isNaN(x) ? x : quietNaN();
    if (x == 0) return x;  // keeps the sign of zero
    int q = 0;
    const double r = reduce(x, q);
    const double z = r * r;
    switch (q) {
        case 0: return fromDouble(sinKernel(r, z));
        case 1: return fromDouble(cosKernel(z));
        case 2: return fromDouble(-sinKernel(r, z));
        default: return fromDouble(-cosKernel(z));
    }
}

[[gnu::noinline]] float cos(float x) {
    if (isNaN(x) || isInf(x)) return isNaN(x) ? x : quietNaN();
    int q = 0;
    const double r = reduce(x, q);
    const double z = r * r;
    switch (q) {
        case 0: return fromDouble(cosKernel(z));
        case 1: return fromDouble(-sinKernel(r, z));
        case 2: return fromDouble(-cosKernel(z));
        default: return fromDouble(sinKernel(r, z));
    }
}

[[gnu::noinline]] float pow(float x, float y) {
    float special = 0;
    bool negative = false;
    if (powSpecialCase(x, y, special, negative)) return special;
    const float f = powOfPositive(x < 0 ? -x : x, y);
    return negative ? -f : f;
}

}  // namespace accurate

void sincos(float x, float& s, float& c) {
    const double d = x;
    if (inQuickRange(d)) {
        int q = 0;
        const double r = quickReduce(d, q);
        const double z = r * r;
        const double sr = quickSinKernel(r, z), cr = quickCosKernel(z);
        double sv = (q & 1) ? cr : sr, cv = (q & 1) ? sr : cr;
        if (q & 2) sv = -sv;
        if ((q + 1) & 2) cv = -cv;
        if (roundsAsAccurate(sv) && roundsAsAccurate(cv)) {
            s = fromDouble(sv), c = fromDouble(cv);
            return;
        }
    }
    accurate::sincos(x, s, c);
}

float sin(float x) {
    const double d = x;
    if (inQuickRange(d)) {
        int q = 0;
        const double r = quickReduce(d, q);
        const double z = r * r;
        double v = (q & 1) ? quickCosKernel(z) : quickSinKernel(r, z);
        if (q & 2) v = -v;
        if (roundsAsAccurate(v)) return fromDouble(v);
    }
    return accurate::sin(x);
}

float cos(float x) {
    const double d = x;
    if (inQuickCosRange(d)) {
        int q = 0;
        const double r = quickReduce(d, q);
        const double z = r * r;
        double v = (q & 1) ? quickSinKernel(r, z) : quickCosKernel(z);
        if ((q + 1) & 2) v = -v;
        if (roundsAsAccurate(v)) return fromDouble(v);
    }
    return accurate::cos(x);
}


float tan(float x) {
    if (isNaN(x) || isInf(x)) return isNaN(x) ? x : quietNaN();
    if (x == 0) return x;
    int q = 0;
    const double r = reduce(x, q);
    const double z = r * r;
    const double sr = sinKernel(r, z), cr = cosKernel(z);
    return fromDouble((q & 1) ? -cr / sr : sr / cr);
}

float atan(float x) {
    if (isNaN(x)) return x;
    const double a = atanPositive(absD(x));
    return fromDouble(signBit(x) ? -a : a);
}

float atan2(float y, float x) {
    if (isNaN(x)) return x;
    if (isNaN(y)) return y;
    const bool yNeg = signBit(y), xNeg = signBit(x);
    double a;
    if (y == 0) {
        a = xNeg ? kPi : 0.0;
    } else if (isInf(y)) {
        a = isInf(x) ? (xNeg ? 3 * kPiOver4 : kPiOver4) : kPiOver2;
    } else if (isInf(x)) {
        a = xNeg ? kPi : 0.0;
    } else if (x == 0) {
        a = kPiOver2;
    } else {
        return fromDouble(angle(y, x, xNeg));
    }
    return fromDouble(yNeg ? -a : a);
}

float asin(float x) {
    if (isNaN(x)) return x;
    if (!(x >= -1.f && x <= 1.f)) return quietNaN();
    const double d = x;
    const double c = sqrtD((1.0 - d) * (1.0 + d));
    if (c == 0) return fromDouble(d < 0 ? -kPiOver2 : kPiOver2);
    return fromDouble(d == 0 ? d : angle(d, c, false));
}

float acos(float x) {
    if (isNaN(x)) return x;
    if (!(x >= -1.f && x <= 1.f)) return quietNaN();
    const double d = x;
    const double s = sqrtD((1.0 - d) * (1.0 + d));
    if (d == 0) return fromDouble(kPiOver2);
    return fromDouble(s == 0 ? (d < 0 ? kPi : 0.0) : angle(s, d, d < 0));
}

float exp(float x) {
    if (isNaN(x)) return x;
    if (x > 128.f) return infinity();
    if (x < -160.f) return 0.f;
    return fromDouble(expD(x));
}

float exp2(float x) {
    if (isNaN(x)) return x;
    if (x > 160.f) return infinity();
    if (x < -160.f) return 0.f;
    return fromDouble(exp2D(x));
}

float log(float x) {
    if (isNaN(x)) return x;
    if (x < 0) return quietNaN();
    if (x == 0) return -infinity();
    if (isInf(x)) return x;
    return fromDouble(logD(x));
}

float log2(float x) {
    if (isNaN(x)) return x;
    if (x < 0) return quietNaN();
    if (x == 0) return -infinity();
    if (isInf(x)) return x;
    // Powers of two answer their exponent exactly.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    if ((bits & 0x7fffffu) == 0 && (bits >> 23) != 0) return static_cast<float>(static_cast<int>(bits >> 23) - 127);
    return fromDouble(logD(x) * kInvLn2);
}

float pow(float x, float y) {
    float special = 0;
    bool negative = false;
    const std::uint32_t xBits = std::bit_cast<std::uint32_t>(x), yBits = std::bit_cast<std::uint32_t>(y);
    // A positive finite x other than 1 and a finite y other than 0, the usual call, is no special
    // case: the tests of powSpecialCase are left out for it.
    const bool plain = xBits - 1 < 0x7f7fffffu && xBits != 0x3f800000u && (yBits & 0x7fffffffu) - 1 < 0x7f7fffffu;
    if (!plain && powSpecialCase(x, y, special, negative)) return special;
    const float ax = x < 0 ? -x : x;
    if (!isPowerOfTwo(ax)) {
        // t is within 87 * 2^-43 of the accurate way's y logD(|x|), so e^t within 2^-36.9 of its expD(t).
        const double t = static_cast<double>(y) * quickLog(ax);
        if (t >= -87 && t <= 87) {
            const double v = quickExp(t);
            if (roundsAsAccurate(v)) {
                const float f = fromDouble(v);
                return negative ? -f : f;
            }
        }
    }
    const float f = powOfPositive(ax, y);
    return negative ? -f : f;
}

}  // namespace engine::maths
