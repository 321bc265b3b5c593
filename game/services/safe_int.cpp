/*
 * Stores an integer as a random offset plus a shifted sum; arithmetic recovers the plain values,
 * computes in unsigned words and wraps the result with a new offset.
 */
#include "game/services/safe_int.h"

#include "engine/core/engine.h"

namespace game {

namespace {

// Sums go through unsigned words: two's complement wrap-around without undefined behaviour.
std::uint32_t word(std::int32_t v) { return static_cast<std::uint32_t>(v); }
std::int32_t signedWord(std::uint32_t v) { return static_cast<std::int32_t>(v); }

std::int32_t drawOffset() { return engine::random().range(-100000, 100000); }

}  // namespace

// offset is declared before value, so it is drawn before the sum uses it. Plain 5 with offset -7
// stores -2.
SafeInt::SafeInt(int plain) : offset(drawOffset()), value(signedWord(word(plain) + word(offset))) {}

// Takes an unsigned word so that results may wrap: 2147483647 + 1 reads back as -2147483648.
SafeInt SafeInt::holding(std::uint32_t plain) {
    SafeInt s;
    s.offset = drawOffset();
    s.value = signedWord(plain + word(s.offset));
    return s;
}

int SafeInt::GetValue() const { return signedWord(word(value) - word(offset)); }

void SafeInt::Dispose() {
    offset = 0;
    value = 0;
}

std::string SafeInt::ToString() const { return std::to_string(GetValue()); }

SafeInt operator+(const SafeInt& a, const SafeInt& b) {
    return SafeInt::holding(word(a.GetValue()) + word(b.GetValue()));
}

SafeInt& SafeInt::operator++() { return *this = holding(word(GetValue()) + 1u); }

SafeInt SafeInt::operator++(int) {
    // This copy keeps the old offset; the new one goes to *this.
    const SafeInt before = *this;
    ++*this;
    return before;
}

SafeInt& SafeInt::operator--() { return *this = holding(word(GetValue()) - 1u); }

SafeInt SafeInt::operator--(int) {
    const SafeInt before = *this;
    --*this;
    return before;
}

}  // namespace game
