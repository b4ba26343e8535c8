#include "UArray.h"
#include "UAverageCurve.h"

#include "ExpectError.h"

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
