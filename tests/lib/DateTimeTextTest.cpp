// Date-time text: 2020-01-01 is day 43831 after 30 December 1899 (the serial date spreadsheets use
// for that day); a day before that date keeps its time of day as a positive fraction.
#include "UDateTimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vlx;

namespace {

constexpr double Jan1st2020 = 43831;
constexpr double Noon = 0.5;

TEST(DateTimeTextTest, CalendarDays) {
  // 1900 counts as a common year: 2 days reach 1 January 1900, then 31 + 28 more give 61 for 1
  // March.
  EXPECT_EQ(DaysOfDate(1899, 12, 30), 0);
  EXPECT_EQ(DaysOfDate(1900, 3, 1), 61);
  EXPECT_EQ(DaysOfDate(2020, 1, 1), Jan1st2020);
  EXPECT_EQ(DaysOfDate(1970, 1, 1), 25569);
}

// Each value is written, read back and written again, and the second text is compared rather than
// the read value, because writing rounds to the whole second. A negative value keeps its day part
// truncated toward zero, so -0.5 is noon of day 0 and -1.25 is 06:00 of day -1.
TEST(DateTimeTextTest, WrittenAsIsoToTheSecond) {
  struct TCase {
    double Value;
    const char* Text;
  } Cases[] = {
      {Jan1st2020 + Noon, "2020-01-01T12:00:00"},
      {0, "1899-12-30T00:00:00"},
      {-1.25, "1899-12-29T06:00:00"},
      {-0.5, "1899-12-30T12:00:00"},
      {DaysOfDate(2000, 2, 29) + (13 * 3600 + 14 * 60 + 15) / 86400.0, "2000-02-29T13:14:15"},
      {Jan1st2020 + 1 - 0.4 / 86400, "2020-01-02T00:00:00"},  // rounded up into the next day
      {double(DaysOfDate(1, 1, 1)), "0001-01-01T00:00:00"},
      {DaysOfDate(9999, 12, 31) + 0.5, "9999-12-31T12:00:00"},
      {DaysOfDate(9999, 12, 31) + 86399.6 / 86400, "9999-12-31T23:59:59"},  // no next day to round into
  };
  for (const TCase& C : Cases) {
    std::string Text;
    ASSERT_TRUE(DateTimeToIsoText(C.Value, Text)) << C.Text;
    EXPECT_EQ(Text, C.Text);
    double Back = 0;
    ASSERT_TRUE(TryTextToDateTime(Text, Back)) << Text;
    std::string Again;
    ASSERT_TRUE(DateTimeToIsoText(Back, Again));
    EXPECT_EQ(Again, Text);
  }
  // A refused value must leave the output text untouched, whether it is not finite or lies beyond
  // either end of years 1 to 9999.
  std::string Text = "kept";
  for (double Bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e9, -1e9,
                     DaysOfDate(1, 1, 1) - 1.0})
    EXPECT_FALSE(DateTimeToIsoText(Bad, Text)) << Bad;
  EXPECT_EQ(Text, "kept");
}

// Slash dates are month first and, without AM or PM, are read on a 24-hour clock. 12 AM is
// midnight and 12 PM is noon.
TEST(DateTimeTextTest, ReadsTheAcceptedForms) {
  struct TCase {
    const char* Text;
    double Value;
  } Cases[] = {
      {"2020-01-01T12:00:00", Jan1st2020 + Noon},
      {"2020-01-01 12:00:00", Jan1st2020 + Noon},
      {"  2020-1-1T12:00  ", Jan1st2020 + Noon},
      {"2020-01-01", Jan1st2020},
      {"1.1.2020 12:00:00", Jan1st2020 + Noon},
      {"01.01.2020 12:00:00", Jan1st2020 + Noon},
      {"01.01.2020", Jan1st2020},
      {"1/1/2020 12:00:00 PM", Jan1st2020 + Noon},
      {"1/1/2020 12:00:00 AM", Jan1st2020},
      {"1/1/2020 1:30:00 pm", Jan1st2020 + 13.5 / 24},
      {"1/1/2020 18:00:00", Jan1st2020 + 0.75},
      {"29.12.1899 6:00:00", -1.25},
      {"2020-01-01T00:00:00.5", Jan1st2020 + 0.5 / 86400},
  };
  for (const TCase& C : Cases) {
    double Value = -7;
    ASSERT_TRUE(TryTextToDateTime(C.Text, Value)) << C.Text;
    EXPECT_DOUBLE_EQ(Value, C.Value) << C.Text;
  }
  // Each of these is refused and leaves Value at its preset -7: a day the month lacks, 29 February
  // of a common year, hour 24, minute 60, a time zone, an hour without minutes, a dotted date
  // joined by T, or a year outside 1 to 9999 or of two digits.
  for (const char* Bad : {"", "yesterday", "2020-02-30", "2019-02-29T00:00:00", "2020-01-01T24:00:00",
                          "2020-01-01T12:60:00", "13/1/2020", "1/1/2020 13:00:00 PM", "1/1/2020 0:00:00 AM",
                          "2020-01-01T12:00:00Z", "1.1.2020T12:00:00", "10000-01-01", "0000-01-01", "1.1.20",
                          "2020-01-01 12"}) {
    double Value = -7;
    EXPECT_FALSE(TryTextToDateTime(Bad, Value)) << Bad;
    EXPECT_EQ(Value, -7) << Bad;
  }
}

}  // namespace
