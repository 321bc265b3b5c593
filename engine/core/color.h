#pragma once
// An RGBA colour, each channel 0..1 (alpha 1 is opaque).
namespace engine {
struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    friend bool operator==(const Color&, const Color&) = default;
};
}  // namespace engine
