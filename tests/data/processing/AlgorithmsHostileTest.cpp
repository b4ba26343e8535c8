// Parameters no editor would allow, read from a document, and a sweep of random parameter values:
// processing always ends in a defined state of every curve zone, never in a crash, a hang or a
// non-finite result.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ProcessingFixture.h"
#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"
#include "UDataMarkers.h"
#include "UStreams.h"
#include "UVlxReadWrite.h"

namespace vlx::test {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
constexpr int Points = 40;

TDataExpZone& ExpZone(TDataStore& S, int Z) { return *S.Zones()->Items(Z)->ExpZoneList()->Items(0); }
TDataCurveZone& CurveZone(TDataStore& S, int Z, int C) { return *ExpZone(S, Z).CurvesZone()->Items(C); }

// One experiment of ACurves Gaussian peaks on a slope, on X = 0 .. Points-1, and AZones zones over
// the whole curve.
std::unique_ptr<TDataStore> PeakDocument(int ACurves, int AZones) {
  auto S = MakeDocument({ACurves}, Points, {});
  for (int C = 0; C < ACurves; ++C)
    FillCurve(*S->ExpSource()->Items(0)->CurvesSource()->Items(C)->CurveSource(),
              GaussOnLine(Points, 5.0 + C, 20, 3, 0.1));
  for (int Z = 0; Z < AZones; ++Z) S->Zones()->AddNew()->SetBounds(0, Points - 1);
  return S;
}

std::unique_ptr<TDataStore> SavedAndLoaded(TDataStore& S) {
  TMemoryStream Out;
  TVlxBINWriter W(&Out);
  S.WriteDocument(W);
  auto Loaded = std::make_unique<TDataStore>();
  TMemoryStream In(Out.Bytes());
  TVlxBINReader R(&In);
  R.ReadRoot(Loaded.get(), false);
  return Loaded;
}

template <typename T>
std::unique_ptr<T> Window(int32_t AWidth, int32_t APasses) {
  auto A = std::make_unique<T>();
  A->SetWindowWidth(AWidth);
  A->SetPassCount(APasses);
  return A;
}

std::unique_ptr<TAlgPostSplineBaseLine> Spline(int32_t K, double D) {
  auto A = std::make_unique<TAlgPostSplineBaseLine>();
  A->SetConjPointsNum(K);
  A->SetSplineDegree(D);
  return A;
}

void ProcessZones(TDataStore& S) {
  for (int Z = 0; Z < S.Zones()->Count(); ++Z) {
    S.Zones()->Items(Z)->ProcessDataPre();
    S.Zones()->Items(Z)->ProcessDataPost();
  }
}

// The state of a curve zone is defined: a known error kind, a message exactly when there is an
// error, and only finite results.
std::string StateProblem(const TDataCurveZone& CZ) {
  if (CZ.ErrorState() > etAlgCopy) return "error state " + std::to_string(CZ.ErrorState());
  if ((CZ.ErrorState() == etNoError) != CZ.ErrorMessage().empty())
    return CZ.ErrorStateString() + " with message \"" + CZ.ErrorMessage() + "\"";
  return NonFiniteResult(CZ);
}

// W = -3, P = 0, K = 0, K = 2^31 - 2, a NaN degree and the window smoother base, all read from a
// file, each give its curve zone a defined error; a sound curve zone beside them is computed.
TEST(AlgorithmsHostileTest, HostileDocument) {
  // Four curves and four zones over the whole curve; each zone gets one pre algorithm, and only
  // zone 3's Savitzky-Golay smoother has usual parameters, so zone 3's failures come from its base
  // lines alone.
  auto Built = PeakDocument(4, 4);
  TDataStore& B = *Built;
  // Zone 0 has window width -3, zone 1 has pass count 0, and zone 2 has the base window smoother
  // class itself; the cases below expect each to fail with its own message on every curve.
  B.Zones()->Items(0)->AlgorithmsPreList()->Add(Window<TAlgPreRectangleSmooth>(-3, 1).release());
  B.Zones()->Items(1)->AlgorithmsPreList()->Add(Window<TAlgPreTriangleSmooth>(5, 0).release());
  B.Zones()->Items(2)->AlgorithmsPreList()->Add(Window<TAlgPreWindowSmooth>(5, 1).release());
  B.Zones()->Items(3)->AlgorithmsPreList()->Add(Window<TAlgPreSavitzkyGolaySmooth>(5, 1).release());
  for (int Z = 0; Z < 4; ++Z) {
    // Every curve zone gets the same marker span, 2 to 37, inside the curve's 0 to 39.
    ExpZone(B, Z).SetAlgBaseLine(std::make_unique<TAlgPostLinearBaseLine>());
    ExpZone(B, Z).SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
    for (int C = 0; C < 4; ++C) CurveZone(B, Z, C).Marker()->SetBounds(2, 37);
  }
  // Curves 0 to 2 of zone 3 take their own spline base line in place of the experiment zone's
  // linear one (K = 0, K = 2^31 - 2, degree NaN). Curve 3 keeps the linear one and is the sound
  // zone.
  CurveZone(B, 3, 0).SetAlgBaseLine(Spline(0, 2.5));
  CurveZone(B, 3, 1).SetAlgBaseLine(Spline(2147483646, 2.5));
  CurveZone(B, 3, 2).SetAlgBaseLine(Spline(6, NaN));
  ExpZone(B, 3).CurvesZone()->CurveAverage()->SetAlgBaseLine(Spline(6, NaN));

  // Processing runs on the loaded copy, so every hostile value reaches the algorithms through the
  // binary reader, not through the setters.
  auto S = SavedAndLoaded(B);
  auto* W = dynamic_cast<TAlgPreWindowSmooth*>(S->Zones()->Items(2)->AlgorithmsPreList()->Items(0));
  ASSERT_NE(W, nullptr);
  // The stored class ID is read back as the base window smoother, not as one of its subclasses.
  EXPECT_EQ(W->GetClassID(), 10032) << "the base class itself, as stored";
  auto* K = dynamic_cast<TAlgPostSplineBaseLine*>(CurveZone(*S, 3, 1).AlgBaseLine());
  ASSERT_NE(K, nullptr);
  // The reader keeps the out-of-range K and the NaN degree as stored, so the range checks come
  // from processing.
  EXPECT_EQ(K->ConjPointsNum(), 2147483646);
  auto* D = dynamic_cast<TAlgPostSplineBaseLine*>(CurveZone(*S, 3, 2).AlgBaseLine());
  ASSERT_NE(D, nullptr);
  EXPECT_TRUE(std::isnan(D->SplineDegree()));

  ProcessZones(*S);
  const std::string PassRange = "Integer parameter \"pass count\" must be in range from 1 to 1000000";
  const std::string CountRange = "Conjuction points number must be in range from 2 to 1000000";
  struct TCase {
    int Zone, Curve;
    TDataCurveZoneErrorType State;
    std::string Message;
  } Cases[] = {
      {0, 0, etAlgPre, SAlgPreWindowWidthNotPositive},
      {0, 3, etAlgPre, SAlgPreWindowWidthNotPositive},
      {1, 0, etAlgPre, PassRange},
      {1, 3, etAlgPre, PassRange},
      {2, 0, etAlgPre, SAlgPreNoFilter},
      {2, 3, etAlgPre, SAlgPreNoFilter},
      {3, 0, etAlgBaseLine, CountRange},
      {3, 1, etAlgBaseLine, CountRange},
      {3, 2, etAlgBaseLine, SAlgPostSplineDegreeRange},
      {3, 3, etNoError, ""},
  };
  // For each case, the curve zone has a base line exactly when it has no error, so a failure
  // leaves no partial base line behind.
  for (const TCase& C : Cases) {
    SCOPED_TRACE("zone " + std::to_string(C.Zone) + ", curve " + std::to_string(C.Curve));
    const TDataCurveZone& CZ = CurveZone(*S, C.Zone, C.Curve);
    EXPECT_EQ(CZ.ErrorState(), C.State);
    EXPECT_EQ(CZ.ErrorMessage(), C.Message);
    EXPECT_EQ(CZ.CurveZoneBase()->Count() > 0, C.State == etNoError);
  }
  const TDataCurveZone& Sound = CurveZone(*S, 3, 3);
  EXPECT_NE(Sound.StatMoments(), nullptr);
  EXPECT_NE(Sound.PeakContourParams(), nullptr);
  // The average curve carries the experiment zone's NaN-degree spline, so it fails even while
  // curve 3 beside it succeeds.
  EXPECT_EQ(ExpZone(*S, 3).CurvesZone()->CurveAverage()->ErrorMessage(), SAlgPostSplineDegreeRange);
  // Beyond the listed cases, every curve zone and average in all four zones must pass
  // StateProblem.
  for (int Z = 0; Z < 4; ++Z) {
    for (int C = 0; C < 4; ++C) EXPECT_EQ(StateProblem(CurveZone(*S, Z, C)), "") << Z << "/" << C;
    EXPECT_EQ(StateProblem(*ExpZone(*S, Z).CurvesZone()->CurveAverage()), "") << Z;
  }
}

// Random parameters of every algorithm, random bounds and markers, whole-curve and zone smoothing:
// whatever the values, every curve zone ends in a defined state. Run under ASan and UBSan too.
TEST(AlgorithmsHostileTest, RandomParameterSweep) {
  // A fixed seed makes every round, and so any failing round number, reproducible.
  std::mt19937 Rng(20241213);
  auto Chance = [&Rng](double P) { return std::bernoulli_distribution(P)(Rng); };
  auto Pick = [&Rng](const auto& APool) {
    return APool[std::uniform_int_distribution<size_t>(0, std::size(APool) - 1)(Rng)];
  };
  // A usual value most of the time, so that the later steps are reached too; else a hostile one.
  auto Value = [&](const auto& AUsual, const auto& AHostile) { return Chance(0.25) ? Pick(AHostile) : Pick(AUsual); };
  // BadWidths mixes the integer extremes, zero and a negative with 39, 40 and 41, which lie around
  // the 40-point curve length.
  const int32_t Widths[] = {1, 2, 3, 4, 5, 7, 9, 15}, BadWidths[] = {IntMin, -3, 0, 39, 40, 41, IntMax};
  // 1 appears twice out of four, so a usual pass count is 1 half of the time.
  const int32_t Passes[] = {1, 1, 2, 3}, BadPasses[] = {IntMin, -1, 0, 1000001, IntMax};
  // BadCounts covers values below 2, the odd counts 3 and 5, values above 1000000 and the integer
  // extremes.
  const int32_t Counts[] = {2, 4, 6, 8}, BadCounts[] = {IntMin, -2, 0, 1, 3, 5, 200, 1000001, 2147483646, IntMax};
  const double Degrees[] = {2, 2.5, 3}, BadDegrees[] = {NaN, -Inf, 0, 1.99, 3.01, Inf};
  // Usual bounds lie inside X = 0 .. 39. The bad ones are non-numbers, infinities and values
  // outside the curve, plus middle values that can put a left bound at or past a right bound.
  const double Lefts[] = {0, 0.5, 2, 3, 5, 8}, Rights[] = {30, 33, 36, 38.9, 39};
  const double BadBounds[] = {NaN, -Inf, -5, -0.5, 19.5, 20, 45, Inf};
  // Simple copy is returned as it is. The other five kinds share the width and pass setters
  // through TAlgPreWindowSmooth, and this includes that base class.
  auto RandomPre = [&]() -> std::unique_ptr<TDataAlgorithmPre> {
    std::unique_ptr<TAlgPreWindowSmooth> W;
    switch (std::uniform_int_distribution<int>(0, 5)(Rng)) {
      case 0:
        return std::make_unique<TAlgPreSimpleCopy>();
      case 1:
        W = std::make_unique<TAlgPreWindowSmooth>();
        break;
      case 2:
        W = std::make_unique<TAlgPreRectangleSmooth>();
        break;
      case 3:
        W = std::make_unique<TAlgPreTriangleSmooth>();
        break;
      case 4:
        W = std::make_unique<TAlgPreSquareSmooth>();
        break;
      default:
        W = std::make_unique<TAlgPreSavitzkyGolaySmooth>();
        break;
    }
    W->SetWindowWidth(Value(Widths, BadWidths));
    W->SetPassCount(Value(Passes, BadPasses));
    return W;
  };
  auto RandomBaseLine = [&]() -> std::unique_ptr<TDataAlgorithmPost> {
    switch (std::uniform_int_distribution<int>(0, 3)(Rng)) {
      case 0:
        return Chance(0.3) ? nullptr : std::make_unique<TAlgPostZeroBaseLine>();
      case 1:
        return std::make_unique<TAlgPostZeroBaseLine>();
      case 2: {
        auto L = std::make_unique<TAlgPostLinearBaseLine>();
        L->SetPointsAuto(Chance(0.5));
        return L;
      }
      default:
        return Spline(Value(Counts, BadCounts), Value(Degrees, BadDegrees));
    }
  };

  // One document of three curves and two zones is reused for all 300 rounds, so each round
  // overwrites the settings of the round before it.
  auto S = PeakDocument(3, 2);
  int Errors = 0, Sound = 0;
  for (int Round = 0; Round < 300; ++Round) {
    // Whole-curve smoothing: its failures reach the caller as the system's errors.
    TDataAlgorithmPreList& Whole = *S->ExpSource()->AlgorithmsPreList();
    // Clearing first keeps at most one whole-curve algorithm, drawn this round.
    Whole.Clear();
    if (Chance(0.3)) Whole.Add(RandomPre().release());
    // Whole-curve failures are thrown as EVelorixError and swallowed here; this part of the test
    // only requires that no crash or hang happens.
    try {
      S->ExpSource()->ProcessDataPre();
    } catch (const EVelorixError&) {
    }
    for (int Z = 0; Z < 2; ++Z) {
      TDataZone& Zone = *S->Zones()->Items(Z);
      Zone.SetBounds(Value(Lefts, BadBounds), Value(Rights, BadBounds));
      Zone.SetUseSmoothedSource(Chance(0.3));
      Zone.AlgorithmsPreList()->Clear();
      // Zero to two zone pre algorithms are chained, each with its own random parameters.
      for (int N = std::uniform_int_distribution<int>(0, 2)(Rng); N > 0; --N)
        Zone.AlgorithmsPreList()->Add(RandomPre().release());
      if (Chance(0.3)) {
        auto Inv = std::make_unique<TAlgTransInversion>();
        Inv->SetIsInvertY(Chance(0.5));
        Zone.SetAlgTrans(std::move(Inv));
      } else {
        // Setting no transform is explicit, so an inversion from an earlier round does not stay in
        // place.
        Zone.SetAlgTrans(nullptr);
      }
      TDataExpZone& EZ = ExpZone(*S, Z);
      EZ.SetAlgBaseLine(RandomBaseLine());
      auto Peak = std::make_unique<TAlgPostPeakParams>();
      Peak->SetCalcStatMoments(Chance(0.7));
      Peak->SetCalcPeakContourParams(Chance(0.7));
      Peak->SetCalcPeakFrameParams(Chance(0.7));
      // 10% of rounds leave the experiment zone without peak parameters.
      EZ.SetAlgPeakParams(Chance(0.9) ? std::move(Peak) : nullptr);
      for (int C = 0; C < EZ.CurvesZone()->Count(); ++C) {
        TDataCurveZone& CZ = *EZ.CurvesZone()->Items(C);
        CZ.Marker()->SetBounds(Value(Lefts, BadBounds), Value(Rights, BadBounds));
        // A curve zone not drawn here is not touched by this loop.
        if (Chance(0.3)) CZ.SetAlgBaseLine(RandomBaseLine());
      }
      // Zone processing is not wrapped in try, so any exception escaping it fails the test; its
      // failures must show up only in the curve zone states.
      Zone.ProcessDataPre();
      Zone.ProcessDataPost();
      for (int C = 0; C < EZ.CurvesZone()->Count(); ++C) {
        const TDataCurveZone& CZ = *EZ.CurvesZone()->Items(C);
        // ASSERT stops at the first bad state; the message names the round, zone and curve to
        // replay.
        ASSERT_EQ(StateProblem(CZ), "") << "round " << Round << ", zone " << Z << ", curve " << C;
        (CZ.ErrorState() == etNoError ? Sound : Errors)++;
      }
      ASSERT_EQ(StateProblem(*EZ.CurvesZone()->CurveAverage()), "") << "round " << Round << ", zone " << Z;
    }
  }
  // The sweep reached both outcomes.
  EXPECT_GT(Errors, 0);
  // Both counters must be positive, which shows the value pools reach both a failing and a sound
  // outcome.
  EXPECT_GT(Sound, 0);
}

}  // namespace
}  // namespace vlx::test
