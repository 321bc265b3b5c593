#pragma once
// SafeInt: an integer that never sits in memory as its plain value. It keeps a random offset and
// the sum of value and offset (32-bit wrapping), and draws a new offset for every arithmetic result,
// so a memory scan for the plain number finds nothing. Offsets come from the engine's shared
// generator: making one needs a running engine. A default SafeInt is all zero and holds 0.
#include <cstdint>
#include <string>

namespace game {

struct SafeInt {
    /// Drawn from -100000 .. 99999 when the value is made.
    std::int32_t offset = 0;
    /// Plain value + offset, wrapping on overflow.
    std::int32_t value = 0;

    SafeInt() = default;
    /// Draws an offset from the engine's shared generator.
    explicit SafeInt(int plain);

    /// value - offset (wrapping).
    [[nodiscard]] int GetValue() const;
    /// Both words to 0: the plain value becomes 0.
    void Dispose();
    /// The plain value in decimal.
    [[nodiscard]] std::string ToString() const;

    /// The plain value.
    operator int() const { return GetValue(); }  // NOLINT(google-explicit-constructor): reads as an int

    /// Each result carries a freshly drawn offset.
    friend SafeInt operator+(const SafeInt& a, const SafeInt& b);
    SafeInt& operator++();
    SafeInt operator++(int);
    SafeInt& operator--();
    SafeInt operator--(int);

private:
    /// A SafeInt holding `plain`, with a new offset.
    static SafeInt holding(std::uint32_t plain);
};

}  // namespace game
