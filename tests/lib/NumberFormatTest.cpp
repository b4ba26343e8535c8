#include "ExpectError.h"
#include "UNumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vlx;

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
  for (const auto& C : Cases) EXPECT_EQ(F.FloatToStr(C.Value), C.Expected) << C.Expected;
}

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
  };
  TNumberFormat F;
  for (const auto& C : Cases) {
    double V = -123;
    EXPECT_EQ(F.TryStrToFloat(C.Text, V), C.Valid) << '"' << C.Text << '"';
    EXPECT_EQ(V, C.Valid ? C.Value : -123) << '"' << C.Text << '"';
  }
  ExpectError<EConvertError>([&] { F.StrToFloat("2.5x"); }, "'2.5x' is not a valid floating point value");
  EXPECT_EQ(F.StrToFloat("2.5"), 2.5);
}

TEST(NumberFormatTest, CommaSeparatorBothWays) {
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

TEST(NumberFormatTest, TextRoundTripKeepsFifteenDigits) {
  TNumberFormat F;
  for (double V : {0.1, 1.0 / 3.0, 6.02214076e23, -9.80665, 1e-5, 123456.789012345, 299792458.0}) {
    double Back = F.StrToFloat(F.FloatToStr(V));
    EXPECT_NEAR(Back, V, std::abs(V) * 1e-14) << F.FloatToStr(V);
  }
  EXPECT_TRUE(std::isinf(F.StrToFloat(F.FloatToStr(-std::numeric_limits<double>::infinity()))));
  EXPECT_TRUE(std::isnan(F.StrToFloat(F.FloatToStr(std::nan("")))));
  // Next to the largest double the rounded text would overflow; it is truncated so that it reads back.
  const double Max = std::numeric_limits<double>::max();
  EXPECT_EQ(F.FloatToStr(Max), "1.79769313486231E308");
  EXPECT_EQ(F.FloatToStr(-Max), "-1.79769313486231E308");
  for (double V : {Max, -Max, 1.7976931348623155e308}) EXPECT_NEAR(F.StrToFloat(F.FloatToStr(V)), V, std::abs(V) * 1e-14);
}

TEST(NumberFormatTest, OnlyTheSpecialValuesItWrites) {
  TNumberFormat F;
  double V = 0;
  for (const char* Text : {"NAN", "nan", "INF", "-INF", "inf"}) EXPECT_TRUE(F.TryStrToFloat(Text, V)) << Text;
  for (const char* Text : {"infinity", "nan(1)", "Infinity", "-nan(0)", "INFx", "NA"})
    EXPECT_FALSE(F.TryStrToFloat(Text, V)) << Text;
}

TEST(NumberFormatTest, SeparatorMustNotBelongToANumber) {
  for (char C : {'.', ',', '\'', '/', ';'}) EXPECT_TRUE(TNumberFormat::IsValidDecimalSeparator(C)) << C;
  for (char C : {'0', '9', 'e', 'E', 'a', '+', '-', ' ', '\t', '\0', '\x7F', '\xC2'})
    EXPECT_FALSE(TNumberFormat::IsValidDecimalSeparator(C)) << int(C);
  TNumberFormat F(',');
  ExpectError<EConvertError>([&] { F.SetDecimalSeparator('e'); }, "'e' cannot be a decimal separator");
  EXPECT_EQ(F.DecimalSeparator(), ',');
}

TEST(NumberFormatTest, ProcessWideInstanceDefaultsToPoint) {
  TNumberFormat& F = CurrentNumberFormat();
  EXPECT_EQ(&F, &CurrentNumberFormat());
  EXPECT_EQ(F.DecimalSeparator(), '.');
  F.SetDecimalSeparator(',');
  std::string Text = CurrentNumberFormat().FloatToStr(0.5);
  F.SetDecimalSeparator('.');
  EXPECT_EQ(Text, "0,5");
}
