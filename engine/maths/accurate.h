#pragma once
// The accurate way of the functions in maths.h that also have a shorter one (sin, cos, sincos, pow):
// double-precision kernels with errors below 2^-57, which maths.h reaches for the arguments outside
// the shorter way's range (sin and cos from 2^10 up, sin below 2^-20; pow's results that are no
// normal float, and powers of two) and wherever the shorter way's result lies too close to a halfway
// point between two floats to be sure of its rounding. maths.h gives the same bits for every
// argument; these are here so that a test can hold the two ways against each other. sin and cos
// about 10-15 ns a call, pow about 40.

namespace engine::maths::accurate {

float sin(float x);
float cos(float x);
void sincos(float x, float& s, float& c);
float pow(float x, float y);

}  // namespace engine::maths::accurate
