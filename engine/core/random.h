#pragma once
// The shared random generator: seedable and deterministic (xoshiro256**), with a queue that tests
// and automation fill to decide the next draws exactly.
#include <cstdint>
#include <deque>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);

    /// Integer in [min, maxExclusive); answers min when the range is empty.
    int range(int min, int maxExclusive);
    /// Float in [min, max], both ends inclusive.
    float range(float min, float max);
    /// Float in [0, 1].
    float value();

    /// The next draws answer these values, in order, whatever range they ask for (int draws
    /// truncate). Queued values are used before the generator is touched.
    void queue(double v) { queued_.push_back(v); }
    void clearQueue() { queued_.clear(); }
    [[nodiscard]] std::size_t queued() const { return queued_.size(); }

    /// The generator's words and the queued values, for state hashes.
    [[nodiscard]] const std::uint64_t (&state() const)[4] { return s_; }
    [[nodiscard]] const std::deque<double>& queuedValues() const { return queued_; }

private:
    std::uint64_t next();
    std::uint64_t s_[4]{};
    std::deque<double> queued_;
};

}  // namespace engine
