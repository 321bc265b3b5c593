#pragma once
// Coin arithmetic: the balance is a 32-bit integer in the store, so a sum or a difference that
// would pass its limits holds at the limit instead of wrapping round to the other sign.
#include <cstdint>
#include <limits>

namespace game::coins {

/// `balance` + `change` (a negative change spends), held within the 32-bit range.
[[nodiscard]] constexpr int add(int balance, int change) {
    const std::int64_t sum = std::int64_t{balance} + change;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

/// `balance` − `price`, held within the 32-bit range (a price is never negated on its own, so the
/// lowest price spends too).
[[nodiscard]] constexpr int spend(int balance, int price) {
    const std::int64_t rest = std::int64_t{balance} - price;
    if (rest > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (rest < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(rest);
}

}  // namespace game::coins
