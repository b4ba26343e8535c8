#include "UArray.h"
#include "UAverageCurve.h"

#include "ExpectError.h"
#include "UFloatCheck.h"

#include <cfenv>
#include <limits>
#include <span>
#include <vector>

using namespace vlx;

namespace {

std::vector<std::span<const double>> Views(const std::vector<std::vector<double>>& ACurves) {
  return {ACurves.begin(), ACurves.end()};
}

}  // namespace

TEST(AverageCurveTest, PointwiseMean) {
  std::vector<std::vector<double>> One = {{1.5, -2, 7}};
  std::vector<double> R(3, 99);
  AverageCurve(Views(One), R);
  EXPECT_EQ(R, One[0]);

  std::vector<std::vector<double>> Three = {{1, 2, 3}, {3, 2, 1}, {2, 5, -1}};
  AverageCurve(Views(Three), R);
  EXPECT_EQ(R, (std::vector<double>{2, 3, 1}));
}

// Each point summed in list order then divided, inside the four-value steps and in the tail.
TEST(AverageCurveTest, LongCurvesPointByPoint) {
  for (size_t N : {4u, 7u, 1001u}) {
    SCOPED_TRACE(N);
    std::vector<std::vector<double>> Curves(3, std::vector<double>(N));
    std::vector<double> Expected(N);
    for (size_t I = 0; I < N; ++I) {
      for (size_t K = 0; K < 3; ++K) Curves[K][I] = 0.37 * static_cast<double>(I) + 1.0 / static_cast<double>(K + 3);
      Expected[I] = ((0.0 + Curves[0][I]) + Curves[1][I] + Curves[2][I]) / 3.0;
    }
    std::vector<double> R(N);
    AverageCurve(Views(Curves), R);
    EXPECT_EQ(R, Expected);
  }
}

TEST(AverageCurveTest, NothingToAverageLeavesTheResult) {
  std::vector<double> R = {4, 5};
  AverageCurve({}, R);
  std::vector<std::vector<double>> FirstEmpty = {{}, {1, 2}};
  AverageCurve(Views(FirstEmpty), R);
  EXPECT_EQ(R, (std::vector<double>{4, 5}));
}

TEST(AverageCurveTest, LengthMismatchLeavesTheResult) {
  std::vector<double> R = {4, 5};
  std::vector<std::vector<double>> Mixed = {{1, 2}, {1, 2, 3}};
  ExpectError<EArrayError>([&] { AverageCurve(Views(Mixed), R); }, SSizeArraysMismatch);
  std::vector<std::vector<double>> Longer = {{1, 2, 3}};
  ExpectError<EArrayError>([&] { AverageCurve(Views(Longer), R); }, SSizeArraysMismatch);
  EXPECT_EQ(R, (std::vector<double>{4, 5}));
}

// A value that is not finite anywhere, in any curve, fails the mean as an invalid operation (infinities
// of both signs at one point included, whose sum is no infinity); finite values whose sum overflows
// fail as the overflow. The caller's flags stay as they were.
TEST(AverageCurveTest, ValuesThatAreNotFinite) {
  const double Inf = std::numeric_limits<double>::infinity(), NaN = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    const char* Name;
    std::vector<std::vector<double>> Curves;
    const char* Message;
  } Cases[] = {
      {"NaN in the first curve", {{1, NaN, 3}, {1, 2, 3}}, SFloatInvalidOp},
      {"infinity in the last curve", {{1, 2, 3}, {1, 2, 3}, {1, 2, -Inf}}, SFloatInvalidOp},
      {"infinities of both signs at one point", {{Inf, 2}, {-Inf, 2}}, SFloatInvalidOp},
      {"a lone curve with an infinity", {{0, Inf}}, SFloatInvalidOp},
      {"finite values whose sum overflows", {{1e308, 1}, {1e308, 1}}, SFloatOverflow},
      {"a NaN beside a sum that overflows", {{1e308, NaN}, {1e308, 1}}, SFloatInvalidOp},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::vector<double> R(C.Curves[0].size());
    ExpectError<EFloatError>([&] { AverageCurve(Views(C.Curves), R); }, C.Message);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
  }
}
