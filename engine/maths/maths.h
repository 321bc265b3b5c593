#pragma once
// The game's float maths: the same bits in every build. The C library's sinf, atan2f and the rest
// differ between platforms (the web build's and the desktop's disagree on about 1 % of inputs), so a
// recording made on one would replay to another state on the other. These are computed in double
// precision from + - * / and sqrt alone (no fused multiply-add), so every platform rounds the same,
// and each result is the float nearest the true value for all but a vanishing share of inputs.
//
// The engine, the vehicle package and the game call these. The C library's names (sinf, cosf,
// sincosf, tanf, atanf, atan2f, asinf, acosf, expf, exp2f, logf, log2f, powf) are defined by this
// library too, in every program linking the engine, so Bullet and glm compute with the same code.
//
// Cost on the desktop: sin, cos 4-6 ns a call, sincos 8 ns, pow 13 ns (each first takes a shorter
// way and keeps it where its rounding is sure, the same bits as the accurate way); the others
// 10-25 ns. No allocation, no state.
#include <cstdint>

namespace engine::maths {

float sin(float x);
float cos(float x);
/// sin and cos of one angle with one argument reduction.
void sincos(float x, float& s, float& c);
float tan(float x);
float atan(float x);
/// The angle of (x, y) in [-pi, pi], signs of zeros and infinities as the C standard gives them.
float atan2(float y, float x);
float asin(float x);
float acos(float x);
float exp(float x);
float exp2(float x);
float log(float x);
float log2(float x);
/// x to the power y, special cases (zeros, infinities, negative bases, NaN) as the C standard's powf.
float pow(float x, float y);

}  // namespace engine::maths
