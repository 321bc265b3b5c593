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

    /// The next draws answer these values, in order (int draws truncate). Queued values are used
    /// before the generator is touched; one outside the range its draw asks for is refused, with
    /// an error line in the log, and that draw comes from the generator.
    void queue(double v) { queued_.push_back(v); }
    void clearQueue() { queued_.clear(); }
    [[nodiscard]] std::size_t queued() const { return queued_.size(); }

    /// The generator's words and the queued values, for state hashes.
    [[nodiscard]] const std::uint64_t (&state() const)[4] { return s_; }
    [[nodiscard]] const std::deque<double>& queuedValues() const { return queued_; }

private:
    std::uint64_t next();
    /// Pops the next queued value into `v` (truncated for an `integer` draw of [min, max), else
    /// for [min, max]): true when it lies in the range, else logs why and answers false.
    bool takeQueued(double& v, double min, double max, bool integer, const char* asked);
    std::uint64_t s_[4]{};
    std::deque<double> queued_;
};

}  // namespace engine
