// Pre-processing and transformation algorithms on curves: what each computes, the order of a list,
// the errors of empty curves, short curves and parameters a document may carry, and the smoothers
// through a file and a clone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "BinaryFixture.h"
#include "ProcessingFixture.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"
#include "UDataMarkers.h"
#include "USmooth.h"

namespace vlx::test {
namespace {

// An irregular curve: the smoothers change every inner point of it.
std::vector<double> Wiggly(int AN) {
  // The sine, the sawtooth of I % 5 and the small quadratic term keep the curve from being linear
  // or periodic over any short window, so every tested smoother changes its inner points. An AN of
  // 0 gives an empty vector, which the failure table uses for a curve with no points.
  std::vector<double> Y(static_cast<size_t>(AN));
  for (int I = 0; I < AN; ++I) Y[static_cast<size_t>(I)] = 3 * std::sin(0.7 * I) + (I % 5) + 0.01 * I * I;
  return Y;
}

// This is the expected output of an algorithm: the bare filter run on the same Y, with the same
// width and pass count, into a buffer of Y's size.
std::vector<double> Filtered(TAlgPreWindowSmooth::TFilter AFilter, int W, int P, const std::vector<double>& AY) {
  std::vector<double> Out(AY.size());
  AFilter(W, P, AY, Out, TFilterOutput::KeptOnFailure);
  return Out;
}

// Width and pass count are only stored here and not checked. The failure table below shows that
// bad values are rejected only when ProcessData runs.
template <typename T>
std::unique_ptr<T> Window(int32_t AWidth, int32_t APasses) {
  auto A = std::make_unique<T>();
  A->SetWindowWidth(AWidth);
  A->SetPassCount(APasses);
  return A;
}

TDataZone& Zone0(TDataStore& S) { return *S.Zones()->Items(0); }
// This is the first curve zone of the first experiment zone of the first zone, and each fixture
// document builds at least one of each.
TDataCurveZone& CZ0(TDataStore& S) { return *Zone0(S).ExpZoneList()->Items(0)->CurvesZone()->Items(0); }

TEST(AlgorithmsPreTest, ListAppliesInOrder) {
  const std::vector<double> Y = Wiggly(30);
  auto S = MakeDocument({1}, 30, {{0, 29}});
  FillCurve(*S->ExpSource()->Items(0)->CurvesSource()->Items(0)->CurveSource(), Y);
  Zone0(*S).AlgorithmsPreList()->Add(Window<TAlgPreRectangleSmooth>(3, 1).release());
  Zone0(*S).AlgorithmsPreList()->Add(Window<TAlgPreSavitzkyGolaySmooth>(5, 1).release());
  Zone0(*S).ProcessDataPre();
  const TDataCurveZone& CZ = CZ0(*S);
  ASSERT_EQ(CZ.ErrorState(), etNoError) << CZ.ErrorMessage();
  // The expected value nests the filters in the order they were added: the moving average first,
  // then Savitzky–Golay on its output.
  const std::vector<double> Expected = Filtered(&SavitzkyGolayFilter, 5, 1, Filtered(&MovingAverageFilter, 3, 1, Y));
  EXPECT_EQ(YOf(*CZ.CurvePre()), Expected);
  // This guards the test itself: if the two filters commuted on this curve, a list that ran in
  // reverse would still pass.
  EXPECT_NE(Expected, Filtered(&MovingAverageFilter, 3, 1, Filtered(&SavitzkyGolayFilter, 5, 1, Y)))
      << "the order shows in the result";
  // The zone {0, 29} covers all 30 points, so smoothing must leave the source's X untouched.
  EXPECT_EQ(XOf(*CZ.CurvePre()), XOf(*S->ExpSource()->Items(0)->CurvesSource()->Items(0)->CurveSource()));
}

// The document's whole-curve smoothing reaches every source curve as a copy of its own class and
// parameters (merged into the curve's list).
TEST(AlgorithmsPreTest, WholeCurveSmoothingThroughTheTemplate) {
  const std::vector<double> Y = Wiggly(30);
  auto S = MakeDocument({2}, 30, {{0, 29}});
  for (int C = 0; C < 2; ++C) FillCurve(*S->ExpSource()->Items(0)->CurvesSource()->Items(C)->CurveSource(), Y);
  S->ExpSource()->AlgorithmsPreList()->Add(Window<TAlgPreSavitzkyGolaySmooth>(7, 2).release());
  S->ExpSource()->ProcessDataPre();
  for (int C = 0; C < 2; ++C) {
    const TDataCurveSource& Curve = *S->ExpSource()->Items(0)->CurvesSource()->Items(C);
    ASSERT_EQ(Curve.AlgorithmsPreList()->Count(), 1);
    // Each curve holds its own object, not the template's pointer.
    EXPECT_NE(Curve.AlgorithmsPreList()->Items(0), S->ExpSource()->AlgorithmsPreList()->Items(0));
    // 10034 is the class ID of the Savitzky–Golay smoother, as the file round-trip table below
    // also shows.
    EXPECT_EQ(Curve.AlgorithmsPreList()->Items(0)->GetClassID(), 10034);
    EXPECT_EQ(Curve.AlgorithmsPreList()->Items(0)->ParamString(), "SGF: W7, P2");
    EXPECT_EQ(YOf(*Curve.CurvePre()), Filtered(&SavitzkyGolayFilter, 7, 2, Y));
  }
}

// Each smoother runs its own filter with the stored width and pass count; an even width from a
// document is legal (the filters widen it), and a width of 1 changes nothing.
TEST(AlgorithmsPreTest, EachSmootherRunsItsFilter) {
  const std::vector<double> Y = Wiggly(25);
  struct TCase {
    std::unique_ptr<TAlgPreWindowSmooth> Alg;
    TAlgPreWindowSmooth::TFilter Filter;
  } Cases[] = {
      {Window<TAlgPreRectangleSmooth>(5, 2), &MovingAverageFilter},
      {Window<TAlgPreTriangleSmooth>(7, 1), &WeightedAverageFilter},
      {Window<TAlgPreSquareSmooth>(5, 3), &SquareFilter},
      {Window<TAlgPreSavitzkyGolaySmooth>(9, 2), &SavitzkyGolayFilter},
      {Window<TAlgPreRectangleSmooth>(4, 1), &MovingAverageFilter},
      {Window<TAlgPreSavitzkyGolaySmooth>(6, 1), &SavitzkyGolayFilter},
  };
  // The widths 4 and 6 are passed to the reference filter as stored. Equal results therefore mean
  // the algorithm hands its even width to the filter unchanged.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Alg->ParamString());
    TDataCurveZone CZ;
    FillCurve(*CZ.CurvePre(), Y);
    C.Alg->ProcessData(&CZ);
    EXPECT_EQ(YOf(*CZ.CurvePre()), Filtered(C.Filter, C.Alg->WindowWidth(), C.Alg->PassCount(), Y));
    // This rules out a case passing only because neither side touched the curve.
    EXPECT_NE(YOf(*CZ.CurvePre()), Y);
  }
  TDataCurveZone CZ;
  FillCurve(*CZ.CurvePre(), Y);
  // A width of 1 leaves Y exactly equal to the input, even over 3 passes.
  Window<TAlgPreTriangleSmooth>(1, 3)->ProcessData(&CZ);
  EXPECT_EQ(YOf(*CZ.CurvePre()), Y);
}

// A pair whose arrays differ in length (as a damaged file may hold) is smoothed over the points both
// have; the result's X is those points' X.
TEST(AlgorithmsPreTest, UnevenPairGivesTheCommonLength) {
  TDataCurveZone CZ;
  FillCurve(*CZ.CurvePre(), Wiggly(12));
  const std::vector<double> X = XOf(*CZ.CurvePre());
  // Only Y is cut, so X keeps 12 points and Y has 10.
  CZ.CurvePre()->Y()->SetCount(10);
  Window<TAlgPreRectangleSmooth>(3, 1)->ProcessData(&CZ);
  EXPECT_EQ(CZ.CurvePre()->X()->Count(), 10);
  EXPECT_EQ(XOf(*CZ.CurvePre()), std::vector<double>(X.begin(), X.begin() + 10));
  std::vector<double> Y = Wiggly(12);
  Y.resize(10);
  EXPECT_EQ(YOf(*CZ.CurvePre()), Filtered(&MovingAverageFilter, 3, 1, Y));
}

TEST(AlgorithmsPreTest, SimpleCopyAndInversion) {
  TDataCurveZone CZ;
  FillCurve(*CZ.CurvePre(), Wiggly(10));
  // The pointer is kept so the check can show that the copy puts a new array in CurvePre, while
  // its values stay equal.
  const TDataCurvePointsXY* Before = CZ.CurvePre();
  const std::vector<double> X = XOf(*Before), Y = YOf(*Before);
  TAlgPreSimpleCopy().ProcessData(&CZ);
  EXPECT_NE(CZ.CurvePre(), Before) << "a distinct point array";
  EXPECT_EQ(XOf(*CZ.CurvePre()), X);
  EXPECT_EQ(YOf(*CZ.CurvePre()), Y);

  TDataCurvePointsXY P;
  FillCurve(P, {1, -2, 0});
  TAlgTransInversion Inversion;
  // A fresh inversion does not invert Y, so this first call must leave the points as they are.
  Inversion.ProcessData(&P);
  EXPECT_EQ(YOf(P), (std::vector<double>{1, -2, 0})) << "off: unchanged";
  Inversion.SetIsInvertY(true);
  Inversion.ProcessData(&P);
  // Each Y is negated, and 0 stays 0.
  EXPECT_EQ(YOf(P), (std::vector<double>{-1, 2, 0}));
  // X is the index from FillCurve and is never inverted.
  EXPECT_EQ(XOf(P), (std::vector<double>{0, 1, 2}));
  // Objects of other kinds are ignored.
  Inversion.ProcessData(&CZ);
  // Both calls return without throwing, and the curve zone's Y is unchanged.
  Inversion.ProcessData(nullptr);
  EXPECT_EQ(YOf(*CZ.CurvePre()), Y);
  TDataMarker Marker;
  TAlgPreSimpleCopy().ProcessData(&Marker);
  Window<TAlgPreSquareSmooth>(3, 1)->ProcessData(nullptr);
  // A window smoother given a bare point array instead of a curve zone leaves it as it was, as the
  // next check shows.
  Window<TAlgPreSquareSmooth>(3, 1)->ProcessData(&P);
  EXPECT_EQ(YOf(P), (std::vector<double>{-1, 2, 0}));
}

TEST(AlgorithmsPreTest, InversionAsTheZoneTransformation) {
  // The zone {5, 10} holds six points, and the Y values of this document give -5..-10 once
  // inverted.
  auto S = MakeDocument({1}, 20, {{5, 10}});
  auto Inv = std::make_unique<TAlgTransInversion>();
  Inv->SetIsInvertY(true);
  Zone0(*S).SetAlgTrans(std::move(Inv));
  Zone0(*S).ProcessDataPre();
  EXPECT_EQ(YOf(*CZ0(*S).CurvePre()), (std::vector<double>{-5, -6, -7, -8, -9, -10}));
  // The transformation reaches both the zone source and the pre-processed curve.
  EXPECT_EQ(YOf(*CZ0(*S).CurveZoneSource()), (std::vector<double>{-5, -6, -7, -8, -9, -10}));
}

// What fails, with which message; the curve keeps its points.
TEST(AlgorithmsPreTest, FailuresLeaveTheCurveAlone) {
  const int32_t Max = std::numeric_limits<int32_t>::max();
  const std::string PassRange = "Integer parameter \"pass count\" must be in range from 1 to 1000000";
  struct TCase {
    std::unique_ptr<TDataAlgorithmPre> Alg;
    int Points;
    std::string Message;
  } Cases[] = {
      {std::make_unique<TAlgPreSimpleCopy>(), 0, SAlgPreSourceNotFound},
      {Window<TAlgPreRectangleSmooth>(3, 1), 0, SAlgPreSourceNotFound},
      {Window<TAlgPreRectangleSmooth>(3, 1), 2, SSmoothKernelTooBig},
      {Window<TAlgPreSavitzkyGolaySmooth>(7, 1), 6, SSmoothKernelTooBig},
      {Window<TAlgPreSavitzkyGolaySmooth>(Max, 1), 6, SSmoothKernelTooBig},
      {Window<TAlgPreTriangleSmooth>(6, 1), 6, SSmoothKernelTooBig},  // the widened window does not fit
      {Window<TAlgPreRectangleSmooth>(-3, 1), 10, SAlgPreWindowWidthNotPositive},
      {Window<TAlgPreTriangleSmooth>(0, 1), 10, SAlgPreWindowWidthNotPositive},
      {Window<TAlgPreSquareSmooth>(3, 0), 10, PassRange},
      {Window<TAlgPreSquareSmooth>(3, -1), 10, PassRange},
      {Window<TAlgPreSavitzkyGolaySmooth>(3, 1000001), 10, PassRange},
      {Window<TAlgPreRectangleSmooth>(Max, Max), 10, PassRange},
      {Window<TAlgPreWindowSmooth>(3, 1), 10, SAlgPreNoFilter},
      {Window<TAlgPreWindowSmooth>(3, 1), 0, SAlgPreNoFilter},
  };
  for (const TCase& C : Cases) {
    // The trace names the algorithm's parameters and the point count, so a failing row can be told
    // apart.
    SCOPED_TRACE(C.Alg->ParamString() + " on " + std::to_string(C.Points) + " points");
    TDataCurveZone CZ;
    FillCurve(*CZ.CurvePre(), Wiggly(C.Points));
    const TDataCurvePointsXY* Before = CZ.CurvePre();
    const std::vector<double> X = XOf(*Before);
    try {
      C.Alg->ProcessData(&CZ);
      // Every row must throw. Reaching this line records a failure.
      ADD_FAILURE() << "processed";
    } catch (const EVelorixError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    // After a throw, CurvePre is the same array with the same X and Y, so a failed algorithm swaps
    // in nothing.
    EXPECT_EQ(CZ.CurvePre(), Before);
    EXPECT_EQ(XOf(*CZ.CurvePre()), X);
    EXPECT_EQ(YOf(*CZ.CurvePre()), Wiggly(C.Points));
  }
  // The largest pass count the editor offers is accepted.
  TDataCurveZone CZ;
  FillCurve(*CZ.CurvePre(), {2, 2, 2});
  // A constant curve stays constant under a moving average, so 1000000 passes have a known result
  // without a reference run.
  Window<TAlgPreRectangleSmooth>(3, 1000000)->ProcessData(&CZ);
  EXPECT_EQ(YOf(*CZ.CurvePre()), (std::vector<double>{2, 2, 2}));
}

TEST(AlgorithmsPreTest, ShortZoneFailsTheSmoothingStep) {
  // The zone {5, 6} gives only 2 points, too few for the default rectangle smoother's window.
  auto S = MakeDocument({1}, 20, {{5, 6}});
  Zone0(*S).AlgorithmsPreList()->Add(new TAlgPreRectangleSmooth());
  Zone0(*S).ProcessDataPre();
  // Inside ProcessDataPre, the exception becomes the curve zone's error state and message instead
  // of escaping.
  EXPECT_EQ(CZ0(*S).ErrorState(), etAlgPre);
  EXPECT_EQ(CZ0(*S).ErrorMessage(), SSmoothKernelTooBig);
  EXPECT_EQ(CZ0(*S).CurvePre()->Count(), 2) << "the zone source stays";
}

// Each smoother saved in a list and loaded, and cloned, keeps its class and gives the same output.
TEST(AlgorithmsPreTest, SmoothersThroughAFileAndAClone) {
  const std::vector<double> Y = Wiggly(40);
  struct TCase {
    std::unique_ptr<TAlgPreWindowSmooth> Alg;
    uint16_t ClassID;
  } Cases[] = {
      {Window<TAlgPreSavitzkyGolaySmooth>(7, 2), 10034},
      {Window<TAlgPreRectangleSmooth>(7, 2), 10019},
      {Window<TAlgPreTriangleSmooth>(7, 2), 10020},
      {Window<TAlgPreSquareSmooth>(7, 2), 10021},
  };
  for (TCase& C : Cases) {
    SCOPED_TRACE(C.Alg->ParamString());
    auto Output = [&Y](TDataAlgorithmPre& A) {
      TDataCurveZone CZ;
      FillCurve(*CZ.CurvePre(), Y);
      A.ProcessData(&CZ);
      return YOf(*CZ.CurvePre());
    };
    TDataAlgorithmPreList List;
    List.Add(C.Alg.release());
    TDataAlgorithmPreList Loaded;
    // The list is written to binary and read into a fresh list, so the loaded object is rebuilt
    // from the stored class and parameters.
    ReadBinary(WriteBinary(List), Loaded);
    ASSERT_EQ(Loaded.Count(), 1);
    auto Clone = CloneAlgorithm(*List.Items(0));
    // Both the loaded object and the clone must carry the class ID and the original's parameter
    // string.
    for (TDataAlgorithm* A : {static_cast<TDataAlgorithm*>(Loaded.Items(0)), Clone.get()}) {
      EXPECT_EQ(A->GetClassID(), C.ClassID);
      EXPECT_EQ(A->ParamString(), List.Items(0)->ParamString());
    }
    const std::vector<double> Original = Output(*List.Items(0));
    // The output must differ from the input, so the equal outputs below show that the parameters
    // were really carried over.
    EXPECT_NE(Original, Y);
    EXPECT_EQ(Output(*Loaded.Items(0)), Original);
    EXPECT_EQ(Output(*static_cast<TDataAlgorithmPre*>(Clone.get())), Original);
  }
}

TEST(AlgorithmsPreTest, WindowSmootherBaseFromAFileFailsWhenItRuns) {
  TDataAlgorithmPreList List;
  List.Add(Window<TAlgPreWindowSmooth>(5, 2).release());
  TDataAlgorithmPreList Loaded;
  ReadBinary(WriteBinary(List), Loaded);
  ASSERT_EQ(Loaded.Count(), 1);
  // The base window smoother has a class ID of its own (10032) and survives a save and load with
  // its parameters.
  EXPECT_EQ(Loaded.Items(0)->GetClassID(), 10032);
  EXPECT_EQ(Loaded.Items(0)->ParamString(), "W5, P2");
  TDataCurveZone CZ;
  FillCurve(*CZ.CurvePre(), Wiggly(10));
  EXPECT_THROW(
      {
        try {
          // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the
          // exception's type.
          Loaded.Items(0)->ProcessData(&CZ);
        } catch (const EDataAlgorithmsPre& E) {
          EXPECT_STREQ(E.what(), SAlgPreNoFilter);
          throw;
        }
      },
      EDataAlgorithmsPre);
}

}  // namespace
}  // namespace vlx::test
