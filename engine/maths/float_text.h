#pragma once
// Floats to text and back, the same on every platform: the C++ libraries of the desktop and the web
// build convert with code of their own (and the web build's has no float from_chars at all), so
// content, automation requests and recordings read with these. Exact: a parse gives the float
// nearest the decimal (ties to even), and a format gives the shortest text that parses back to the
// same float, as std::to_chars does, in its format.
//
// A program that links the engine also resolves the C library's strtod and strtof here, so the JSON
// library's number parsing (scenes, templates, ads.json, requests) is this code too.
//
// Cost: a parse of up to 15 digits (7 for a float) with an exponent of at most 22 (10) is a few ns;
// longer or far-out numbers go exact in big integers, a few µs. A format tries each length in turn:
// about a µs for a float of a few digits, up to 100 µs for a double far from 1. No allocation.
#include <charconv>

namespace engine::maths {

/// As std::from_chars with the general format: an optional '-', decimal digits with an optional
/// point and exponent, or "inf", "infinity", "nan" (case ignored). No leading space or '+'. A value
/// too large for the type, or too small to be anything but zero, answers result_out_of_range and
/// leaves `value` as it was.
std::from_chars_result parseFloat(const char* first, const char* last, float& value);
std::from_chars_result parseFloat(const char* first, const char* last, double& value);
/// The same, saying which way a value out of range lies (for the C library's strtod).
enum class OutOfRange { No, TooLarge, TooSmall };
std::from_chars_result parseFloat(const char* first, const char* last, float& value, OutOfRange& range);
std::from_chars_result parseFloat(const char* first, const char* last, double& value, OutOfRange& range);

/// As std::to_chars(first, last, value): the shortest text that parses back to `value`, in fixed
/// or scientific notation, whichever is shorter (fixed on a tie).
std::to_chars_result formatFloat(char* first, char* last, float value);
std::to_chars_result formatFloat(char* first, char* last, double value);

}  // namespace engine::maths
