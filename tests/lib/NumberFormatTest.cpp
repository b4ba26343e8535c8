/*
 * These tests cover TNumberFormat, which turns doubles into text and back using a decimal
 * separator that can be set. FloatToStr writes at most fifteen significant digits. It uses fixed
 * layout from 1E-4 up to below 1E15 and exponent layout outside that range. TryStrToFloat and
 * StrToFloat accept only a complete number with optional surrounding whitespace. The INF and NAN
 * words are read only in the nsStored mode. CurrentNumberFormat returns one shared instance, so
 * any test that changes it must put it back.
 */
#include "ExpectError.h"
#include "UNumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vlx;

// 1234567890123456 has sixteen digits, so it switches to exponent form and rounds to fifteen
// digits: 1.23456789012346E15. Both zeros print as "0", without a sign.
TEST(NumberFormatTest, FifteenSignificantDigitsGeneralLayout) {
  const double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    double Value;
    const char* Expected;
  } Cases[] = {
      {2.5, "2.5"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},  // not 0.100000000000000006
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {100, "100"},
      {123456789012345.0, "123456789012345"},  // 15 digits: still fixed
      {1234567890123456.0, "1.23456789012346E15"},
      {1e15, "1E15"},
      {0.0001, "0.0001"},  // smallest exponent written fixed
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {-1.25e-300, "-1.25E-300"},
      {1e100, "1E100"},
      {0.0, "0"},
      {-0.0, "0"},
      {Inf, "INF"},
      {-Inf, "-INF"},
      {std::nan(""), "NAN"},
  };
  TNumberFormat F;
  // Streaming the expected text names the failing case, since the value alone may print
  // differently.
  for (const auto& C : Cases) EXPECT_EQ(F.FloatToStr(C.Value), C.Expected) << C.Expected;
}

// Overflow is rejected, but underflow gives the nearest double. The magnitude comes from digits
// and exponent together, so "0.001e312" (1e309) fails and "0.0001e312" (1e308) parses.
TEST(NumberFormatTest, ParsesOnlyAWholeNumber) {
  struct Case {
    const char* Text;
    bool Valid;
    double Value;
  } Cases[] = {
      {"2.5", true, 2.5},
      {"-2.5", true, -2.5},
      {"+2.5", true, 2.5},
      {" 2.5\t", true, 2.5},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"1E15", true, 1e15},
      {"1.5e-7", true, 1.5e-7},
      {"1e+3", true, 1000},
      {"2.5x", false, 0},
      {"x2.5", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"2,5", false, 0},
      {"1 000", false, 0},
      {"2.5.1", false, 0},
      {"+-2", false, 0},
      {"++2", false, 0},
      {"+", false, 0},
      {"1e", false, 0},
      {"0x10", false, 0},
      {"1e999", false, 0},  // beyond a double
      {"0.001e312", false, 0},  // 1e309: leading zeros do not make it small
      {"1e99999999999999999999999", false, 0},
      // Below the range is no error: the nearest double, a subnormal or zero with its sign.
      {"1e-400", true, 0},
      {"-1e-400", true, -0.0},
      {"2.4e-324", true, 0},  // under half the smallest subnormal
      {"3e-324", true, std::numeric_limits<double>::denorm_min()},
      {"1e-310", true, 1e-310},
      {"1000e-327", true, 0},
      {"100000000000000000000e-420", true, 0},
      {"-0.000001e-399", true, -0.0},
      {"1e-99999999999999999999999", true, 0},
      {"0.0001e312", true, 1e308},
  };
  TNumberFormat F;
  for (const auto& C : Cases) {
    // The sentinel -123 shows that a rejected text leaves the output untouched.
    double V = -123;
    EXPECT_EQ(F.TryStrToFloat(C.Text, V), C.Valid) << '"' << C.Text << '"';
    EXPECT_EQ(V, C.Valid ? C.Value : -123) << '"' << C.Text << '"';
    if (C.Valid) {
      // EXPECT_EQ treats 0 and -0.0 as equal, so the sign of an underflowed zero such as "-1e-400"
      // is checked separately.
      EXPECT_EQ(std::signbit(V), std::signbit(C.Value)) << '"' << C.Text << '"';
    }
  }
  // nsStored still takes ordinary numbers, underflowing ones included.
  EXPECT_EQ(F.StrToFloat("1e-400", nsStored), 0.0);
  ExpectError<EConvertError>([&] { F.StrToFloat("2.5x"); }, "'2.5x' is not a valid floating point value");
  EXPECT_EQ(F.StrToFloat("2.5"), 2.5);
}

TEST(NumberFormatTest, CommaSeparatorBothWays) {
  // With ',' as the separator, reading and writing both use the comma, and the point counts as a
  // foreign character.
  TNumberFormat F(',');
  EXPECT_EQ(F.FloatToStr(2.5), "2,5");
  EXPECT_EQ(F.FloatToStr(-1.5e-7), "-1,5E-7");
  EXPECT_EQ(F.StrToFloat("2,5"), 2.5);
  EXPECT_EQ(F.StrToFloat("-1,5E-7"), -1.5e-7);
  double V = 0;
  EXPECT_FALSE(F.TryStrToFloat("2.5", V));  // the point is no separator here
  EXPECT_FALSE(F.TryStrToFloat("2,5,1", V));
  ExpectError<EConvertError>([&] { F.StrToFloat("2.5"); }, "'2.5' is not a valid floating point value");
}

// Fifteen digits leave a relative error of at most half a unit in the fifteenth digit, which is
// below the 1e-14 tolerance.
TEST(NumberFormatTest, TextRoundTripKeepsFifteenDigits) {
  TNumberFormat F;
  for (double V : {0.1, 1.0 / 3.0, 6.02214076e23, -9.80665, 1e-5, 123456.789012345, 299792458.0}) {
    double Back = F.StrToFloat(F.FloatToStr(V));
    EXPECT_NEAR(Back, V, std::abs(V) * 1e-14) << F.FloatToStr(V);
  }
  const double Inf = std::numeric_limits<double>::infinity();
  // NAN and INF read back only in nsStored mode, the same mode the other special-value tests use.
  EXPECT_EQ(F.StrToFloat(F.FloatToStr(-Inf), nsStored), -Inf);
  EXPECT_TRUE(std::isnan(F.StrToFloat(F.FloatToStr(std::nan("")), nsStored)));
  const double Tiny = std::numeric_limits<double>::denorm_min();
  // denorm_min is the only double near its fifteen-digit text, so it reads back exactly.
  EXPECT_EQ(F.StrToFloat(F.FloatToStr(Tiny)), Tiny) << F.FloatToStr(Tiny);
  // Next to the largest double the rounded text would overflow; it is truncated so that it reads back.
  const double Max = std::numeric_limits<double>::max();
  EXPECT_EQ(F.FloatToStr(Max), "1.79769313486231E308");
  EXPECT_EQ(F.FloatToStr(-Max), "-1.79769313486231E308");
  for (double V : {Max, -Max, 1.7976931348623155e308}) EXPECT_NEAR(F.StrToFloat(F.FloatToStr(V)), V, std::abs(V) * 1e-14);
}

// Special words are read in any letter case and with surrounding spaces. A leading plus, "-NAN"
// and longer spellings are refused, because the writer never produces them.
TEST(NumberFormatTest, SpecialValuesOnlyFromAStoredTextAndOnlyThoseItWrites) {
  const double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* Text;
    double Value;
  } Written[] = {{"NAN", NAN}, {"nan", NAN}, {"INF", Inf}, {"inf", Inf}, {"-INF", -Inf}, {" -Inf ", -Inf}};
  TNumberFormat F;
  for (const auto& C : Written) {
    SCOPED_TRACE(C.Text);
    double V = -123;
    ASSERT_TRUE(F.TryStrToFloat(C.Text, V, nsStored));
    if (std::isnan(C.Value)) EXPECT_TRUE(std::isnan(V));
    else EXPECT_EQ(V, C.Value);
    // A person's text never becomes NaN or an infinity.
    V = -123;
    EXPECT_FALSE(F.TryStrToFloat(C.Text, V));
    EXPECT_FALSE(F.TryStrToFloat(C.Text, V, nsTyped));
    EXPECT_EQ(V, -123);
  }
  ExpectError<EConvertError>([&] { F.StrToFloat("NAN"); }, "'NAN' is not a valid floating point value");
  ExpectError<EConvertError>([&] { F.StrToFloat("-INF", nsTyped); }, "'-INF' is not a valid floating point value");
  double V = 0;
  for (const char* Text : {"infinity", "nan(1)", "Infinity", "-nan(0)", "INFx", "NA", "+NAN", "+INF", "-NAN", "--INF"})
    EXPECT_FALSE(F.TryStrToFloat(Text, V, nsStored)) << Text;
}

TEST(NumberFormatTest, SeparatorMustNotBelongToANumber) {
  for (char C : {'.', ',', '\'', '/', ';'}) EXPECT_TRUE(TNumberFormat::IsValidDecimalSeparator(C)) << C;
  // Digits, exponent letters, signs, whitespace, NUL, DEL and non-ASCII bytes would make a number
  // ambiguous, so they are refused.
  for (char C : {'0', '9', 'e', 'E', 'a', '+', '-', ' ', '\t', '\0', '\x7F', '\xC2'})
    EXPECT_FALSE(TNumberFormat::IsValidDecimalSeparator(C)) << int(C);
  TNumberFormat F(',');
  ExpectError<EConvertError>([&] { F.SetDecimalSeparator('e'); }, "'e' cannot be a decimal separator");
  // A rejected separator leaves the previous one in place.
  EXPECT_EQ(F.DecimalSeparator(), ',');
}

// The separator is set back to '.' before the check, so a failure cannot leave the comma set for
// later tests.
TEST(NumberFormatTest, ProcessWideInstanceDefaultsToPoint) {
  TNumberFormat& F = CurrentNumberFormat();
  EXPECT_EQ(&F, &CurrentNumberFormat());
  EXPECT_EQ(F.DecimalSeparator(), '.');
  F.SetDecimalSeparator(',');
  std::string Text = CurrentNumberFormat().FloatToStr(0.5);
  F.SetDecimalSeparator('.');
  EXPECT_EQ(Text, "0,5");
}
