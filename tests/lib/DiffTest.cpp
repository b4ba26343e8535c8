/*
 * Diff fills D, sized like Y, with central differences (Y[I+1] - Y[I-1]) / 2 inside and one-sided
 * differences at both ends. DiffAt gives the same value for one index, given the last index.
 * Mismatched sizes, non-finite input and a single point each fail.
 */
#include "UArray.h"
#include "UDiff.h"
#include "UFloatCheck.h"

#include "ExpectError.h"

#include <limits>
#include <string>
#include <vector>

using namespace vlx;

TEST(DiffTest, CentralInsideOneSidedAtTheEnds) {
  struct {
    std::vector<double> Y, D;
  } Cases[] = {{{0, 1, 4, 9}, {1, 2, 4, 5}}, {{3, 5}, {2, 2}}, {{1, -1, 1}, {-2, 0, 2}}};
  for (const auto& C : Cases) {
    // Prefilled with -99 so that any element Diff leaves unwritten shows up.
    std::vector<double> D(C.Y.size(), -99);
    Diff(C.Y, D);
    EXPECT_EQ(D, C.D);
    for (size_t I = 0; I < C.Y.size(); ++I) EXPECT_EQ(DiffAt(C.Y.data(), int(C.Y.size()) - 1, int(I)), C.D[I]);
  }
}

TEST(DiffTest, Failures) {
  std::vector<double> D(3);
  ExpectError<EArrayError>([&] { Diff(std::vector<double>{1, 2}, D); }, SSizeArraysMismatch);
  ExpectError<EFloatError>([&] { Diff(std::vector<double>{1, std::numeric_limits<double>::infinity(), 2}, D); },
                           SFloatInvalidOp);
  std::vector<double> One(1);
  // Only the prefix is checked, since the line number follows the source.
  try {
    Diff(std::vector<double>{1}, One);
    FAIL() << "no exception";
  } catch (const EAssertionFailed& E) {
    const std::string Message = E.what();
    EXPECT_EQ(Message.rfind("Assertion failed (lib\\UDiff, line ", 0), 0u) << Message;
  }
}
