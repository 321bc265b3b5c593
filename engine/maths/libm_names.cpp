// The C library's names for the float functions of maths.h. A program that links the engine calls
// these from everywhere: the engine's and the game's code, glm's templates, and Bullet (on the
// desktop a shared library whose references the program's own definitions take before the C
// library's; in the web build a static one). So the simulation computes with one set of functions on
// every platform. No C header is included: this file declares these names itself.
#include "engine/maths/maths.h"

extern "C" {

float sinf(float x) { return engine::maths::sin(x); }
float cosf(float x) { return engine::maths::cos(x); }
void sincosf(float x, float* s, float* c) { engine::maths::sincos(x, *s, *c); }
float tanf(float x) { return engine::maths::tan(x); }
float atanf(float x) { return engine::maths::atan(x); }
float atan2f(float y, float x) { return engine::maths::atan2(y, x); }
float asinf(float x) { return engine::maths::asin(x); }
float acosf(float x) { return engine::maths::acos(x); }
float expf(float x) { return engine::maths::exp(x); }
float exp2f(float x) { return engine::maths::exp2(x); }
float logf(float x) { return engine::maths::log(x); }
float log2f(float x) { return engine::maths::log2(x); }
float powf(float x, float y) { return engine::maths::pow(x, y); }

}
