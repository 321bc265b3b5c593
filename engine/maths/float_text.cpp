#include "engine/maths/float_text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

// Decimal to binary and back, exactly, in integers: a parse rounds the decimal's exact value to the
// nearest float; a format rounds the float's exact decimal expansion to each length in turn and keeps
// the first that parses back. Short decimals take a fast path that is exact too (one correctly
// rounded operation on exact operands); everything else goes through big integers.

namespace engine::maths {
namespace {

// An unsigned integer of up to 4096 bits, little-endian 32-bit words: enough for every value a parse
// or a format of a double meets (a double's smallest subnormal spelled out is 767 digits).
class Big {
public:
    static constexpr int kWords = 128;

    explicit Big(std::uint64_t v = 0) {
        w_[0] = static_cast<std::uint32_t>(v);
        w_[1] = static_cast<std::uint32_t>(v >> 32);
        n_ = w_[1] ? 2 : (w_[0] ? 1 : 0);
    }
    bool zero() const { return n_ == 0; }
    int bits() const { return n_ == 0 ? 0 : 32 * (n_ - 1) + (32 - std::countl_zero(w_[n_ - 1])); }
    bool bit(int i) const { return i / 32 < n_ && ((w_[i / 32] >> (i % 32)) & 1u); }

    void mulAdd(std::uint32_t m, std::uint32_t add) {
        std::uint64_t carry = add;
        for (int i = 0; i < n_; ++i) {
            const std::uint64_t t = std::uint64_t{w_[i]} * m + carry;
            w_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry && n_ < kWords) w_[n_++] = static_cast<std::uint32_t>(carry);
    }
    void mulPow10(int e) {
        for (; e >= 9; e -= 9) mulAdd(1000000000u, 0);
        static constexpr std::uint32_t kSmall[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        if (e > 0) mulAdd(kSmall[e], 0);
    }
    void mulPow5(int e) {
        for (; e >= 13; e -= 13) mulAdd(1220703125u, 0);  // 5^13
        std::uint32_t p = 1;
        while (e-- > 0) p *= 5;
        if (p > 1) mulAdd(p, 0);
    }
    void shiftLeft(int s) {
        if (n_ == 0 || s == 0) return;
        const int words = s / 32, b = s % 32;
        int n = n_ + words + 1;
        if (n > kWords) n = kWords;
        for (int i = n - 1; i >= 0; --i) {
            const int src = i - words;
            std::uint32_t v = 0;
            if (src >= 0 && src < n_) v = b ? w_[src] << b : w_[src];
            if (b && src - 1 >= 0 && src - 1 < n_) v |= w_[src - 1] >> (32 - b);
            w_[i] = v;
        }
        n_ = n;
        trim();
    }
    void shiftRight1() {
        for (int i = 0; i < n_; ++i) w_[i] = (w_[i] >> 1) | (i + 1 < n_ ? w_[i + 1] << 31 : 0u);
        trim();
    }
    friend int compare(const Big& a, const Big& b) {
        if (a.n_ != b.n_) return a.n_ < b.n_ ? -1 : 1;
        for (int i = a.n_ - 1; i >= 0; --i)
            if (a.w_[i] != b.w_[i]) return a.w_[i] < b.w_[i] ? -1 : 1;
        return 0;
    }
    void subtract(const Big& b) {  // *this >= b
        std::int64_t borrow = 0;
        for (int i = 0; i < n_; ++i) {
            std::int64_t t = std::int64_t{w_[i]} - (i < b.n_ ? std::int64_t{b.w_[i]} : 0) - borrow;
            borrow = t < 0;
            if (t < 0) t += std::int64_t{1} << 32;
            w_[i] = static_cast<std::uint32_t>(t);
        }
        trim();
    }
    std::uint32_t divSmall(std::uint32_t d) {  // returns the remainder
        std::uint64_t r = 0;
        for (int i = n_ - 1; i >= 0; --i) {
            const std::uint64_t t = (r << 32) | w_[i];
            w_[i] = static_cast<std::uint32_t>(t / d);
            r = t % d;
        }
        trim();
        return static_cast<std::uint32_t>(r);
    }

private:
    void trim() {
        while (n_ > 0 && w_[n_ - 1] == 0) --n_;
    }
    std::uint32_t w_[kWords] = {};
    int n_ = 0;
};

// A decimal: value = digits (as an integer) * 10^exponent.
constexpr int kMaxDigits = 800;
struct Decimal {
    char digits[kMaxDigits + 1];
    int count = 0;
    int exponent = 0;
};

// The binary format of float and double.
struct Format {
    int precision;     // significand bits
    int minExponent;   // of the last place of the smallest subnormal
    int maxBits;       // a value of 2^maxBits or more overflows
    int overflowMag;   // a decimal of this many digits before the point overflows at least
    int underflowMag;  // one this many places (and more) after the point is zero
};
constexpr Format kFloat{24, -149, 128, 40, -46};
constexpr Format kDouble{53, -1074, 1024, 310, -324};

double pow2(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52); }

enum class Result { Ok, Overflow, Underflow };

// The nearest binary value of format `f` to the decimal, as a double (exact for a float too).
Result toBinary(const Decimal& d, const Format& f, double& out) {
    if (d.count == 0) {
        out = 0;
        return Result::Ok;
    }
    const int mag = d.count + d.exponent;
    if (mag >= f.overflowMag) return Result::Overflow;
    if (mag <= f.underflowMag) return Result::Underflow;
    // Exact operands, one rounding.
    if (d.count <= 15 && d.exponent >= -22 && d.exponent <= 22 && (f.precision == 53 || (d.count <= 7 && d.exponent >= -10 && d.exponent <= 10))) {
        std::uint64_t v = 0;
        for (int i = 0; i < d.count; ++i) v = v * 10 + static_cast<std::uint64_t>(d.digits[i] - '0');
        double p = 1;
        for (int i = 0; i < (d.exponent < 0 ? -d.exponent : d.exponent); ++i) p *= 10;  // exact to 10^22
        if (f.precision == 24) {
            const float fv = static_cast<float>(v), fp = static_cast<float>(p);
            out = d.exponent < 0 ? fv / fp : fv * fp;
        } else {
            out = d.exponent < 0 ? static_cast<double>(v) / p : static_cast<double>(v) * p;
        }
        return Result::Ok;
    }
    Big num, den(1);
    for (int i = 0; i < d.count; ++i) num.mulAdd(10, static_cast<std::uint32_t>(d.digits[i] - '0'));
    if (d.exponent >= 0) num.mulPow10(d.exponent);
    else den.mulPow10(-d.exponent);
    // q = num / (den 2^k) in [2^(p-1), 2^(p+1)) for this k, or k is the least there is.
    int k = num.bits() - den.bits() - f.precision;
    if (k < f.minExponent) k = f.minExponent;
    std::uint64_t q = 0;
    Big a, b;
    for (;;) {
        a = num;
        b = den;
        if (k >= 0) b.shiftLeft(k);
        else a.shiftLeft(-k);
        // Long division; the quotient has at most precision + 1 bits.
        Big t = b;
        t.shiftLeft(f.precision + 1);
        q = 0;
        for (int i = f.precision + 1; i >= 0; --i) {
            if (compare(a, t) >= 0) {
                a.subtract(t);
                q |= std::uint64_t{1} << i;
            }
            t.shiftRight1();
        }
        if (q >> f.precision) {
            ++k;
            continue;
        }
        break;
    }
    // a is the remainder: round half to even against b.
    Big twice = a;
    twice.shiftLeft(1);
    const int c = compare(twice, b);
    if (c > 0 || (c == 0 && (q & 1))) ++q;
    if (q >> f.precision) {
        q >>= 1;
        ++k;
    }
    if (q == 0) return Result::Underflow;
    if (k + (64 - std::countl_zero(q)) > f.maxBits) return Result::Overflow;
    const double qd = static_cast<double>(q);  // exact: q < 2^53
    if (k > 1023) out = qd * pow2(1023) * pow2(k - 1023);
    else if (k < -1022) out = qd * pow2(k + 1000) * pow2(-1000);
    else out = qd * pow2(k);
    return Result::Ok;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool startsWith(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || lower(*p) != *word) return false;
    return true;
}

template <class F>
std::from_chars_result parse(const char* first, const char* last, F& value, const Format& f, OutOfRange& range) {
    range = OutOfRange::No;
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (startsWith(p, last, "inf")) {
        p += startsWith(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return {p, std::errc()};
    }
    if (startsWith(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::quiet_NaN();
        return {p, std::errc()};
    }
    Decimal d;
    bool anyDigit = false, sticky = false, point = false;
    for (; p != last; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(*p)) break;
        anyDigit = true;
        if (d.count == 0 && *p == '0') {
            if (point) --d.exponent;  // a leading zero after the point
            continue;
        }
        if (d.count < kMaxDigits) {
            d.digits[d.count++] = *p;
            if (point) --d.exponent;
        } else {
            sticky |= *p != '0';
            if (!point) ++d.exponent;
        }
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool expNegative = q != last && *q == '-';
        if (q != last && (*q == '-' || *q == '+')) ++q;
        if (q != last && isDigit(*q)) {
            int e = 0;
            for (; q != last && isDigit(*q); ++q)
                if (e < 100000) e = e * 10 + (*q - '0');
            d.exponent += expNegative ? -e : e;
            p = q;
        }
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') {
        --d.count;
        ++d.exponent;
    }
    if (sticky) {  // digits beyond those kept: a 1 after them rounds as all of them would
        d.digits[d.count++] = '1';
        --d.exponent;
    }
    double out = 0;
    switch (toBinary(d, f, out)) {
        case Result::Overflow: range = OutOfRange::TooLarge; return {p, std::errc::result_out_of_range};
        case Result::Underflow: range = OutOfRange::TooSmall; return {p, std::errc::result_out_of_range};
        case Result::Ok: break;
    }
    value = static_cast<F>(negative ? -out : out);
    return {p, std::errc()};
}

// The exact decimal expansion of a positive finite value m 2^e: digits (no trailing zeros) and the
// exponent of the first, value = d.ddd * 10^sci.
int exactDigits(std::uint64_t m, int e, char* out, int& sci) {
    Big n(m);
    int tenExponent = 0;  // value = n * 10^tenExponent
    if (e >= 0) {
        n.shiftLeft(e);
    } else {
        n.mulPow5(-e);
        tenExponent = e;
    }
    char rev[1100];
    int len = 0;
    while (!n.zero()) {
        std::uint32_t chunk = n.divSmall(1000000000u);
        const bool last = n.zero();
        for (int i = 0; i < 9 && (!last || chunk); ++i) {
            rev[len++] = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    }
    for (int i = 0; i < len; ++i) out[i] = rev[len - 1 - i];
    sci = len - 1 + tenExponent;
    while (len > 1 && out[len - 1] == '0') --len;
    return len;
}

// `digits` rounded to n digits (n < len) down or up; the rounded digits in out (no trailing zeros),
// their count returned, sci raised by a carry out of the first.
int roundedTo(const char* digits, int len, int n, bool up, char* out, int& sci) {
    std::memcpy(out, digits, static_cast<std::size_t>(n));
    if (up) {
        int i = n - 1;
        while (i >= 0 && out[i] == '9') out[i--] = '0';
        if (i < 0) {
            out[0] = '1';
            n = 1;
            ++sci;
        } else {
            ++out[i];
        }
    }
    (void)len;
    while (n > 1 && out[n - 1] == '0') --n;
    return n;
}

// Whether rounding `digits` to n digits goes up: above the half, or on it with an odd last digit.
bool roundsUp(const char* digits, int len, int n) {
    if (digits[n] != '5') return digits[n] > '5';
    for (int i = n + 1; i < len; ++i)
        if (digits[i] != '0') return true;
    return (digits[n - 1] - '0') & 1;
}

template <class F>
bool parsesBackTo(const char* digits, int n, int sci, F value, const Format& f) {
    Decimal d;
    std::memcpy(d.digits, digits, static_cast<std::size_t>(n));
    d.count = n;
    d.exponent = sci - (n - 1);
    double out = 0;
    return toBinary(d, f, out) == Result::Ok && static_cast<F>(out) == value;
}

template <class F, class Bits>
std::to_chars_result format(char* first, char* last, F value, const Format& f) {
    const Bits bits = std::bit_cast<Bits>(value);
    constexpr int kBits = sizeof(Bits) * 8;
    const bool negative = (bits >> (kBits - 1)) != 0;
    char text[1200];
    int len = 0;
    if (negative) text[len++] = '-';
    auto emit = [&](const char* s) {
        while (*s) text[len++] = *s++;
    };
    const int fractionBits = f.precision - 1;
    const int exponentBits = kBits - 1 - fractionBits;
    const Bits fraction = bits & ((Bits{1} << fractionBits) - 1);
    const int biased = static_cast<int>((bits >> fractionBits) & ((Bits{1} << exponentBits) - 1));
    if (biased == (1 << exponentBits) - 1) {
        emit(fraction ? "nan" : "inf");
    } else if (biased == 0 && fraction == 0) {
        emit("0");
    } else {
        const std::uint64_t m = biased ? (std::uint64_t{fraction} | (std::uint64_t{1} << fractionBits)) : fraction;
        const int e = (biased ? biased : 1) - ((1 << (exponentBits - 1)) - 1) - fractionBits;
        char exact[1100];
        int sci = 0;
        const int exactLen = exactDigits(m, e, exact, sci);
        // The shortest rounding that parses back: the nearest of each length first, then the other.
        char digits[1100];
        int n = exactLen, digitsSci = sci;
        std::memcpy(digits, exact, static_cast<std::size_t>(exactLen));
        for (int k = 1; k < exactLen; ++k) {
            const bool up = roundsUp(exact, exactLen, k);
            bool found = false;
            for (const bool direction : {up, !up}) {
                char candidate[1100];
                int cSci = sci;
                const int cn = roundedTo(exact, exactLen, k, direction, candidate, cSci);
                if (parsesBackTo(candidate, cn, cSci, negative ? -value : value, f)) {
                    std::memcpy(digits, candidate, static_cast<std::size_t>(cn));
                    n = cn;
                    digitsSci = cSci;
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
        // Fixed or scientific, whichever is shorter (fixed on a tie), as printf's %f and %e write.
        const int absSci = digitsSci < 0 ? -digitsSci : digitsSci;
        const int sciLen = n + (n > 1 ? 1 : 0) + 2 + (absSci >= 100 ? 3 : 2);
        const int fixedLen = digitsSci >= 0 ? (n > digitsSci + 1 ? n + 1 : digitsSci + 1) : 2 + (-digitsSci - 1) + n;
        if (fixedLen <= sciLen) {
            if (digitsSci >= 0) {
                // An integer: its exact digits where they are as many (a float this large is one).
                const bool exactInteger = n <= digitsSci + 1 && sci == digitsSci;
                const char* src = exactInteger ? exact : digits;
                const int srcLen = exactInteger ? exactLen : n;
                for (int i = 0; i <= digitsSci || i < srcLen; ++i) {
                    if (i == digitsSci + 1) text[len++] = '.';
                    text[len++] = i < srcLen ? src[i] : '0';
                }
            } else {
                emit("0.");
                for (int i = 0; i < -digitsSci - 1; ++i) text[len++] = '0';
                for (int i = 0; i < n; ++i) text[len++] = digits[i];
            }
        } else {
            text[len++] = digits[0];
            if (n > 1) {
                text[len++] = '.';
                for (int i = 1; i < n; ++i) text[len++] = digits[i];
            }
            text[len++] = 'e';
            text[len++] = digitsSci < 0 ? '-' : '+';
            if (absSci >= 100) text[len++] = static_cast<char>('0' + absSci / 100);
            text[len++] = static_cast<char>('0' + absSci / 10 % 10);
            text[len++] = static_cast<char>('0' + absSci % 10);
        }
    }
    if (len > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(len));
    return {first + len, std::errc()};
}

}  // namespace

std::from_chars_result parseFloat(const char* first, const char* last, float& value, OutOfRange& range) {
    return parse(first, last, value, kFloat, range);
}
std::from_chars_result parseFloat(const char* first, const char* last, double& value, OutOfRange& range) {
    return parse(first, last, value, kDouble, range);
}
std::from_chars_result parseFloat(const char* first, const char* last, float& value) {
    OutOfRange range;
    return parse(first, last, value, kFloat, range);
}
std::from_chars_result parseFloat(const char* first, const char* last, double& value) {
    OutOfRange range;
    return parse(first, last, value, kDouble, range);
}
std::to_chars_result formatFloat(char* first, char* last, float value) { return format<float, std::uint32_t>(first, last, value, kFloat); }
std::to_chars_result formatFloat(char* first, char* last, double value) { return format<double, std::uint64_t>(first, last, value, kDouble); }

}  // namespace engine::maths
