// Numbers as text: the general format with 15 significant digits and strict parsing of a whole
// text, both with a configurable decimal separator. Never goes through the C locale, so a file or a
// parameter value reads the same in every process whatever setlocale was called with.
#pragma once

#include "UErrors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vlx {

// Who wrote a number text: a person (an edited parameter value or default) or this system itself
// (a file, the text form of a value being copied), which is the only writer of the special values.
enum TNumberSource : uint8_t { nsTyped, nsStored };

// The conversion error: a text that is not a number.
class EConvertError : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SConvertInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* SConvertInvalidSeparator = "'%s' cannot be a decimal separator";

// A small value object: the decimal separator ("." by default) and the two conversions.
//
// FloatToStr writes at most 15 significant digits, trailing zeros dropped; fixed notation for
// decimal exponents -4..14 ("0.0001", "123456789012345"), otherwise "1.5E-5" / "1E15" (no "+", no
// leading zeros in the exponent); "NAN", "INF", "-INF" for the special values; -0 as "0". Next to
// the largest double the last digit is truncated rather than rounded, so that every text reads back.
//
// StrToFloat accepts the whole text or nothing: optional blanks around, an optional sign, digits
// with at most one decimal separator, an optional exponent with "e" or "E"; "2.5x", "", "1 000" and,
// with "," as separator, "2.5" are conversion errors. A value beyond the range of a double is one too;
// one too small for it is no error and reads as the nearest double (a subnormal, or 0 with its sign).
// The special values "NAN", "INF" and "-INF" (any case) are read only from a stored text (nsStored);
// a typed text never becomes NaN or an infinity.
class TNumberFormat {
public:
  static constexpr int Precision = 15;

  // Raises EConvertError for a separator that could be mistaken for part of a number.
  explicit TNumberFormat(char ADecimalSeparator = '.');

  char DecimalSeparator() const { return FDecimalSeparator; }
  void SetDecimalSeparator(char AValue);
  // Printable ASCII that is neither a letter, a digit, a sign nor a blank.
  static bool IsValidDecimalSeparator(char AValue);

  std::string FloatToStr(double AValue) const;
  // Raises EConvertError "'%s' is not a valid floating point value" (with the text).
  double StrToFloat(std::string_view AText, TNumberSource ASource = nsTyped) const;
  // The same parse; answers false instead of raising, leaving AValue untouched.
  bool TryStrToFloat(std::string_view AText, double& AValue, TNumberSource ASource = nsTyped) const;

private:
  char FDecimalSeparator;
};

// The process-wide number format, "." unless the program sets another separator at start-up
// (the desktop program takes the user's locale separator). Parameter values use it.
TNumberFormat& CurrentNumberFormat();

}  // namespace vlx
