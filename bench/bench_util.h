#pragma once
// Small helpers shared by the benchmark programs: a monotonic clock and medians.
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Keeps the optimiser from removing work whose result is otherwise unused.
template <class T>
inline void keep(T const& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace bench
