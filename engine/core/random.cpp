/*
 * Turns a 64-bit seed into four state words and steps them once per generated value, so the same
 * seed and calls repeat the same results. Both range overloads look at the queue first, and a
 * value that fits is returned without stepping the state. A refused value is still used up, and
 * the call goes on as if the queue had been empty.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"

namespace engine {
namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

// splitmix advances seed through its reference, so the four words differ even for seed 0; an
// all-zero state would make next() return 0 forever. Queued values stay.
void Random::setSeed(std::uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// The queue must not be empty: front() on an empty deque is undefined.
bool Random::takeQueued(double& v, double min, double max, bool integer, const char* asked) {
    const double queued = queued_.front();
    queued_.pop_front();
    // Compared as doubles: a value outside the range never reaches a cast it would overflow.
    v = integer ? std::trunc(queued) : queued;
    // NaN fails the first comparison and is refused. For an integer draw of [0, 6), 5.9 becomes 5
    // and passes, while 6 does not.
    if (v >= min && (integer ? v < max : v <= max)) return true;
    char line[160];
    std::snprintf(line, sizeof line, "random: the queued value %g is outside the range asked for, %s; drawn instead",
                  queued, asked);
    logError(line);
    return false;
}

int Random::range(int min, int maxExclusive) {
    if (!queued_.empty()) {
        char asked[64];
        std::snprintf(asked, sizeof asked, "[%d, %d)", min, std::max(maxExclusive, min + 1));
        double v = 0;
        // An empty range answers min, so min is the one value a queue may give it.
        const double hi = maxExclusive > min ? static_cast<double>(maxExclusive) : static_cast<double>(min) + 1.0;
        if (takeQueued(v, min, hi, true, asked)) return static_cast<int>(v);
    }
    if (maxExclusive <= min) return min;
    // Widened first, since the difference may not fit an int: from -2000000000 to 2000000000 the
    // span is 4000000000.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(next() % span));
}

float Random::range(float min, float max) {
    if (!queued_.empty()) {
        char asked[64];
        std::snprintf(asked, sizeof asked, "[%g, %g]", static_cast<double>(min), static_cast<double>(max));
        double v = 0;
        if (takeQueued(v, std::min(min, max), std::max(min, max), false, asked)) return static_cast<float>(v);
    }
    // 24 random bits over 2^24 - 1 gives both ends exactly.
    const float u = static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * u;
}

float Random::value() { return range(0.f, 1.f); }

}  // namespace engine
