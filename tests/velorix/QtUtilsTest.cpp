/*
 * Checks how the user's locale reaches number handling. ApplyUserNumberFormat sets the decimal
 * separator of the shared CurrentNumberFormat, which writes and reads floats.
 * WithUserDecimalSeparator rewrites numbers in shown text according to QLocale's default.
 */
#include "UQtUtils.h"

#include "UNumberFormat.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vlx {
namespace {

TEST(QtUtilsTest, UserDecimalSeparatorReachesParameterValuesOnly) {
  ApplyUserNumberFormat(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(CurrentNumberFormat().DecimalSeparator(), ',');
  EXPECT_EQ(CurrentNumberFormat().FloatToStr(1.5), "1,5");
  EXPECT_EQ(CurrentNumberFormat().StrToFloat("2,25"), 2.25);
  ApplyUserNumberFormat(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(CurrentNumberFormat().DecimalSeparator(), '.');
  ApplyUserNumberFormat(QLocale::c());
  EXPECT_EQ(CurrentNumberFormat().DecimalSeparator(), '.');
  // The format is shared state, so the point separator is restored by hand for later tests.
  CurrentNumberFormat().SetDecimalSeparator('.');
}

TEST(QtUtilsTest, ShownNumbersKeepThreeDots) {
  const QLocale Before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(WithUserDecimalSeparator("1.5 and -0.25E-3"), "1,5 and -0,25E-3");
  // Dots that are not part of a number stay as they are.
  EXPECT_EQ(WithUserDecimalSeparator("Open..."), "Open...");
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(WithUserDecimalSeparator("1.5"), "1.5");
  QLocale::setDefault(Before);
}

}  // namespace
}  // namespace vlx
