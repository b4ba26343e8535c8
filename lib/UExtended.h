// The x87 80-bit extended format as 10 bytes: a 64-bit significand with an explicit integer bit,
// then the sign and a 15-bit exponent (bias 16383), little-endian. Decoded bit by bit, so files
// read the same on any machine.
#pragma once

#include <cstdint>

namespace vlx {

using TExtended80 = uint8_t[10];

// Exact when long double has at least a 64-bit significand (as on x86); otherwise the value is
// first rounded to what long double holds.
void EncodeExtended(long double AValue, uint8_t* ABytes);
long double DecodeExtended(const uint8_t* ABytes);

// Exact: every double is an extended value.
void DoubleToExtended(double AValue, uint8_t* ABytes);
// Rounded to nearest, ties to even; out of range gives an infinity, tiny values subnormals or zero.
double ExtendedToDouble(const uint8_t* ABytes);

}  // namespace vlx
