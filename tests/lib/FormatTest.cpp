/*
 * Checks FormatArgs: %s and %d take the next argument, and %N:s takes argument N counting from
 * zero, with later plain placeholders continuing after it. %% is a literal percent, a missing
 * argument is empty and a lone trailing % stays. VLX_ASSERT throws EAssertionFailed naming its
 * unit and line.
 */
#include "UErrors.h"
#include "UFormat.h"

#include <gtest/gtest.h>

using namespace vlx;

TEST(FormatTest, Placeholders) {
  struct Case {
    const char* Fmt;
    std::vector<std::string> Args;
    const char* Expected;
  } Cases[] = {
      {"List index out of bounds (%d)", {"7"}, "List index out of bounds (7)"},
      {"Classes %s and %s has duplicate ID (%d)", {"A", "B", "10004"}, "Classes A and B has duplicate ID (10004)"},
      {"%s%s (%s)|%2:s", {"", "Binary data file", "*.dat"}, "Binary data file (*.dat)|*.dat"},
      {"%s (%s)|%1:s|%s|%s (*.*)|*.*", {"All", "*.a;*.b", "L", "Any"}, "All (*.a;*.b)|*.a;*.b|L|Any (*.*)|*.*"},
      {"100%% done, %s", {"x"}, "100% done, x"},
      {"missing %s", {}, "missing "},
      {"trailing %", {}, "trailing %"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormatArgs(C.Fmt, C.Args), C.Expected) << C.Fmt;
  EXPECT_EQ(Format("(%d, %s)", -3, std::string("x")), "(-3, x)");
}

TEST(FormatTest, AssertionNamesUnitAndLine) {
  // The line two below, where VLX_ASSERT stands, is the one the message must name.
  const int Line = __LINE__ + 2;
  try {
    VLX_ASSERT(1 + 1 == 3, "lib\\UBaseLine");
    FAIL() << "no exception";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(std::string(E.what()), "Assertion failed (lib\\UBaseLine, line " + std::to_string(Line) + ")");
  }
}
