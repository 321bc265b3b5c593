#pragma once
// The accurate way of the functions in maths.h that also have a shorter one (sin, cos, sincos):
// double-precision kernels with errors below 2^-58, reached for every argument from 2^10 up, below
// 2^-20, and wherever the shorter way's result lies too close to a halfway point between two floats
// to be sure of its rounding. maths.h gives the same bits for every argument; these are here so that
// a test can hold the two ways against each other. About 10-15 ns a call.

namespace engine::maths::accurate {

float sin(float x);
float cos(float x);
void sincos(float x, float& s, float& c);

}  // namespace engine::maths::accurate
