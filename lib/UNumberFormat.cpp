#include "UNumberFormat.h"

#include "UFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vlx {

namespace {

// For a number text from_chars matched in full but found out of range ("[-]digits[.digits]" with a
// point, then an optional exponent): whether it lies below the range (an underflow) rather than
// above it. Decided by the decimal exponent of its first significant digit; an absurdly long
// exponent saturates instead of overflowing.
bool BelowRange(std::string_view AText) {
  if (!AText.empty() && AText[0] == '-') AText.remove_prefix(1);
  int64_t Digits = 0, Point = -1, First = -1;
  size_t I = 0;
  for (; I < AText.size() && AText[I] != 'e' && AText[I] != 'E'; ++I) {
    if (AText[I] == '.') {
      Point = Digits;
      continue;
    }
    if (First < 0 && AText[I] != '0') First = Digits;
    ++Digits;
  }
  if (Point < 0) Point = Digits;
  if (First < 0) return true;  // no significant digit: zero, never too large
  int64_t Exponent = 0;
  bool Negative = false;
  if (I < AText.size()) {
    ++I;
    if (I < AText.size() && (AText[I] == '+' || AText[I] == '-')) Negative = AText[I++] == '-';
    for (; I < AText.size(); ++I) Exponent = std::min<int64_t>(Exponent * 10 + (AText[I] - '0'), int64_t(1) << 40);
  }
  return (Point - 1 - First) + (Negative ? -Exponent : Exponent) < 0;
}

}  // namespace

TNumberFormat::TNumberFormat(char ADecimalSeparator) : FDecimalSeparator('.') {
  SetDecimalSeparator(ADecimalSeparator);
}

bool TNumberFormat::IsValidDecimalSeparator(char AValue) {
  unsigned char C = static_cast<unsigned char>(AValue);
  if (C <= 0x20 || C >= 0x7F) return false;
  bool Digit = C >= '0' && C <= '9';
  bool Letter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
  return !Digit && !Letter && C != '+' && C != '-';
}

void TNumberFormat::SetDecimalSeparator(char AValue) {
  if (!IsValidDecimalSeparator(AValue)) throw EConvertError(Format(SConvertInvalidSeparator, std::string(1, AValue)));
  FDecimalSeparator = AValue;
}

std::string TNumberFormat::FloatToStr(double AValue) const {
  if (std::isnan(AValue)) return "NAN";
  if (std::isinf(AValue)) return AValue < 0 ? "-INF" : "INF";
  if (AValue == 0) return "0";  // also -0
  // "%.15g" layout (fixed for exponents -4..14, trailing zeros dropped); only the exponent is
  // rewritten, "1e-05" becoming "1E-5".
  char Buf[64];
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, AValue, std::chars_format::general, Precision);
  std::string_view Text(Buf, static_cast<size_t>(Res.ptr - Buf));
  // Next to the largest double, rounding to 15 digits goes past it and the text would not read back:
  // the last digit is taken one down instead (truncation).
  double Back = 0;
  if (std::from_chars(Text.data(), Text.data() + Text.size(), Back).ec == std::errc::result_out_of_range) {
    size_t E = Text.find('e');
    if (E != std::string_view::npos && E > 0 && Buf[E - 1] > '0') --Buf[E - 1];
  }
  std::string Out;
  size_t E = Text.find('e');
  std::string_view Mantissa = Text.substr(0, E);
  for (char C : Mantissa) Out += C == '.' ? FDecimalSeparator : C;
  if (E != std::string_view::npos) {
    std::string_view Exp = Text.substr(E + 1);
    Out += 'E';
    if (!Exp.empty() && (Exp[0] == '+' || Exp[0] == '-')) {
      if (Exp[0] == '-') Out += '-';
      Exp.remove_prefix(1);
    }
    while (Exp.size() > 1 && Exp[0] == '0') Exp.remove_prefix(1);
    Out += Exp;
  }
  return Out;
}

bool TNumberFormat::TryStrToFloat(std::string_view AText, double& AValue, TNumberSource ASource) const {
  auto IsBlank = [](char C) { return C == ' ' || C == '\t'; };
  while (!AText.empty() && IsBlank(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && IsBlank(AText.back())) AText.remove_suffix(1);
  // from_chars takes no "+"; a "+" must still be followed by the number itself.
  const bool Plus = !AText.empty() && AText[0] == '+';
  if (Plus) {
    AText.remove_prefix(1);
    if (AText.empty() || AText[0] == '+' || AText[0] == '-') return false;
  }
  if (AText.empty()) return false;
  // Only the special values this format writes ("NAN", "INF", "-INF"), and only from a text it
  // wrote: from_chars would also take "nan(1)", "infinity", "-nan"...
  const bool Minus = AText[0] == '-';
  std::string_view Body = Minus ? AText.substr(1) : AText;
  if (!Body.empty() && (Body[0] == 'N' || Body[0] == 'n' || Body[0] == 'I' || Body[0] == 'i')) {
    if (ASource != nsStored || Plus) return false;
    auto Is = [&](std::string_view AWord) {
      if (Body.size() != AWord.size()) return false;
      for (size_t I = 0; I < AWord.size(); ++I)
        if ((Body[I] & ~0x20) != AWord[I]) return false;
      return true;
    };
    const double Inf = std::numeric_limits<double>::infinity();
    if (Is("NAN") && !Minus) AValue = std::numeric_limits<double>::quiet_NaN();
    else if (Is("INF")) AValue = Minus ? -Inf : Inf;
    else return false;
    return true;
  }
  std::string Buf;
  Buf.reserve(AText.size());
  for (char C : AText) {
    // With another separator a point is not part of a number.
    if (C == '.' && FDecimalSeparator != '.') return false;
    Buf += C == FDecimalSeparator ? '.' : C;
  }
  double Value = 0;
  const char* Last = Buf.data() + Buf.size();
  auto Res = std::from_chars(Buf.data(), Last, Value, std::chars_format::general);
  if (Res.ptr != Last) return false;
  if (Res.ec == std::errc::result_out_of_range) {
    // Too small for a double is no error (the floating-point rules treat underflow the same way).
    if (!BelowRange(Buf)) return false;
    Value = Buf[0] == '-' ? -0.0 : 0.0;
  } else if (Res.ec != std::errc()) {
    return false;
  }
  AValue = Value;
  return true;
}

double TNumberFormat::StrToFloat(std::string_view AText, TNumberSource ASource) const {
  double Value = 0;
  if (!TryStrToFloat(AText, Value, ASource)) throw EConvertError(Format(SConvertInvalidFloat, AText));
  return Value;
}

TNumberFormat& CurrentNumberFormat() {
  static TNumberFormat Instance;
  return Instance;
}

}  // namespace vlx
