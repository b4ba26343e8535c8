// Parameter values as number texts: what a person types is read as a finite number only, while the
// text form of a float value, which this system wrote itself, carries NAN and INF across a copy.
#include "ExpectError.h"
#include "Recorders.h"
#include "UDataTables.h"
#include "UFormat.h"
#include "UNumberFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace vlx;
using namespace vlx::test;
using ::testing::IsEmpty;

namespace {

bool SameNumber(double A, double B) { return (std::isnan(A) && std::isnan(B)) || A == B; }

}  // namespace

TEST(DataValueNumberTextTest, ATypedTextIsAFiniteNumberOrNone) {
  struct Case {
    const char* Text;
    std::optional<double> Value;  // none: not a number
  } Cases[] = {
      {"NAN", std::nullopt}, {"nan", std::nullopt}, {"INF", std::nullopt}, {"-INF", std::nullopt},
      {"2.5", 2.5},          {"1e-400", 0.0},      {"-1e-400", -0.0},      {"1e999", std::nullopt},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    const std::string Error = Format(SConvertInvalidFloat, C.Text);

    TDataFloatValue Float;
    Float.SetAsFloat(7);
    TRecordingLink Link(&Float);
    TDataStringValue String;
    String.SetAsString(C.Text);
    // A default typed as text and then turned into a number.
    TDataParamDecl Decl;
    Decl.DefaultValue()->SetAsString(C.Text);
    Decl.SetValueType(vtFloat);

    if (C.Value) {
      Float.SetAsString(C.Text);
      EXPECT_TRUE(SameNumber(Float.AsFloat(), *C.Value)) << Float.AsFloat();
      EXPECT_TRUE(SameNumber(String.AsFloat(), *C.Value)) << String.AsFloat();
      EXPECT_TRUE(SameNumber(Decl.DefaultValue()->AsFloat(), *C.Value)) << Decl.DefaultValue()->AsFloat();
    } else {
      ExpectError<EConvertError>([&] { Float.SetAsString(C.Text); }, Error);
      EXPECT_EQ(Float.AsFloat(), 7.0);
      EXPECT_THAT(Link.Raw, IsEmpty());
      ExpectError<EConvertError>([&] { (void)String.AsFloat(); }, Error);
      EXPECT_TRUE(SameNumber(Decl.DefaultValue()->AsFloat(), 0.0)) << Decl.DefaultValue()->AsFloat();
    }
  }
}

TEST(DataValueNumberTextTest, ACopiedFloatKeepsItsSpecialValueAStringsTextDoesNot) {
  const double Inf = std::numeric_limits<double>::infinity();
  for (double V : {std::numeric_limits<double>::quiet_NaN(), Inf, -Inf}) {
    SCOPED_TRACE(V);
    TDataFloatValue Source;
    Source.SetAsFloat(V);
    TDataFloatValue Copy;
    Copy.Assign(Source);
    EXPECT_TRUE(SameNumber(Copy.AsFloat(), V)) << Copy.AsFloat();

    // As text it is a string like any other: turned back into a number it was typed.
    TDataStringValue Text;
    Text.Assign(Source);
    EXPECT_EQ(Text.AsString(), CurrentNumberFormat().FloatToStr(V));
    TDataFloatValue Back;
    Back.SetAsFloat(1);
    Back.Assign(Text);
    EXPECT_EQ(Back.AsFloat(), 0.0);
  }
}
