// The document's own number-to-text rules. They are not printf's: seven
// significant digits in fixed notation between 0.001 and 999999, otherwise a
// six-digit mantissa with an exponent; digits come from a base-2 fixed-point
// fraction, trailing zeros and a bare point are removed.
#pragma once

#include <cstdint>

namespace Wendric {

// Room a caller gives formatDouble and formatFloat (text and NUL).
inline constexpr int NUMBER_BUFFER_SIZE = 30;

// Writes the text of a double and a NUL into `buffer` (30 bytes); returns the text's length.
int formatDouble(double value, char* buffer);
// Writes the text of a float and a NUL into `buffer` (30 bytes); returns the text's length.
int formatFloat(float value, char* buffer);

// Fixed-point text of `value` with `digits` significant digits, no NUL; returns the end of the text.
char* formatFixedDouble(double value, char* position, int digits);
// Single-precision form of formatFixedDouble.
char* formatFixedFloat(float value, char* position, int digits);

// Half a unit of the `digits`-th significant digit, negative unless value > 0;
// `magnitude` receives the decimal magnitude of |value|.
double roundingOffsetDouble(double value, int digits, int& magnitude);
// Single-precision form of roundingOffsetDouble.
float roundingOffsetFloat(float value, int digits, int& magnitude);

// Decimal digits of a non-negative value and a NUL; returns the digit count.
int writeIntDigits(int32_t value, char* position);
// Decimal digits of a non-negative 64-bit value and a NUL; returns the digit count.
int writeInt64Digits(int64_t value, char* position);
// Decimal digits of an unsigned value and a NUL; returns the digit count.
int writeUnsignedDigits(uint32_t value, char* position);

}  // namespace Wendric
