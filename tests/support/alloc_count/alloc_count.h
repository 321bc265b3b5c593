#pragma once
// Counts heap allocations made through C++ new, for the benchmarks and tests that check a frame
// allocates nothing. Linking the tovren_alloccount object library replaces the program's global
// operator new; read allocationCount() before and after the part to measure.
#include <cstddef>

namespace testsupport {

/// C++ heap allocations since the program started, on every thread. O(1).
[[nodiscard]] std::size_t allocationCount();

}  // namespace testsupport
