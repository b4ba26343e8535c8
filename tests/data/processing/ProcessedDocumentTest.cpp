// A whole document processed with the real algorithms: Gaussian peaks on a sloping line, a linear
// base line through the marker bounds and every peak group, against the analytic values of a Gaussian
// (the tolerances of the numerics tests); averages included; the same results after a save and a load.
#include "DocFixture.h"
#include "Recorders.h"
#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"
#include "UDataPeakParams.h"
#include "UPeakParam.h"
#include "UStreams.h"
#include "UBINFiler.h"
#include "UVlxReadWrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vlx::test {
namespace {

struct TPeak {
  double Centre, Sigma, L, R;
};
// The two peaks of every curve and the zones around them (5 sigma on either side).
constexpr TPeak Peaks[] = {{100, 10, 50, 150}, {300, 15, 225, 375}};
constexpr int Points = 401;

// Curve k of experiment e: heights 1 + 0.1 k + 0.5 e and twice that, on the line 0.3 + 0.002 x.
double Height(int E, int K, int APeak) { return (1 + 0.1 * K + 0.5 * E) * (APeak + 1); }

std::unique_ptr<TDataStore> ProcessedDocument() {
  RegisterDocTestClasses();
  auto S = std::make_unique<TDataStore>();
  S->SetAverageOnly(false);
  for (int E = 0; E < 3; ++E) {
    S->ExpSource()->AddNew();
    for (int K = 0; K < 4; ++K) {
      std::vector<double> Y(Points);
      for (int I = 0; I < Points; ++I) {
        Y[I] = 0.3 + 0.002 * I;
        for (int P = 0; P < 2; ++P)
          Y[I] += Height(E, K, P) * std::exp(-0.5 * std::pow((I - Peaks[P].Centre) / Peaks[P].Sigma, 2));
      }
      auto Curve = std::make_unique<TDataCurveSource>();
      FillCurve(*Curve->CurveSource(), Y);
      S->ExpSource()->Items(E)->CurvesSource()->Add(std::move(Curve));
    }
  }
  for (const TPeak& P : Peaks) {
    TDataZone* Z = S->Zones()->AddNew();
    Z->SetBounds(P.L, P.R);
    for (int E = 0; E < 3; ++E) {
      TDataExpZone& EZ = *Z->ExpZoneList()->Items(E);
      auto Linear = std::make_unique<TAlgPostLinearBaseLine>();
      Linear->SetPointsAuto(false);
      EZ.SetAlgBaseLine(std::move(Linear));
      EZ.SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
      for (int K = 0; K < 4; ++K) EZ.CurvesZone()->Items(K)->Marker()->SetBounds(P.L, P.R);
      EZ.CurvesZone()->CurveAverage()->Marker()->SetBounds(P.L, P.R);
    }
    Z->ProcessDataPost();
  }
  return S;
}

void ExpectRelative(double AValue, double AReference, double ATolerance, const std::string& AName) {
  EXPECT_NEAR(AValue, AReference, std::fabs(AReference) * ATolerance) << AName;
}

// The analytic parameters of a Gaussian of height H and deviation Sigma at Centre.
void ExpectGaussian(const TDataCurveZone& CZ, double H, const TPeak& P, const std::string& AWhere) {
  SCOPED_TRACE(AWhere);
  ASSERT_EQ(CZ.ErrorState(), etNoError) << CZ.ErrorMessage();
  ASSERT_NE(CZ.StatMoments(), nullptr);
  ASSERT_NE(CZ.PeakContourParams(), nullptr);
  ASSERT_NE(CZ.PeakFrameParams(), nullptr);
  const double Tol = 0.005, Sigma = P.Sigma;
  const TStatMoments M = CZ.StatMoments()->CopyToRecord();
  ExpectRelative(M.M0, H * Sigma * std::sqrt(2 * std::numbers::pi), Tol, "M0");
  ExpectRelative(M.M1, P.Centre, Tol, "M1");
  ExpectRelative(M.M2, Sigma * Sigma, Tol, "M2");
  ExpectRelative(M.M4, 3 * std::pow(Sigma, 4), Tol, "M4");
  EXPECT_NEAR(M.skew, 0, 1e-3);
  EXPECT_NEAR(M.excess, 0, 0.01);
  const TPeakContourParam C = CZ.PeakContourParams()->CopyToRecord();
  auto HalfWidth = [&](double ALevel) { return Sigma * std::sqrt(-2 * std::log(ALevel)); };
  ExpectRelative(C.Xmax, P.Centre, Tol, "Xmax");
  ExpectRelative(C.Ymax, H, Tol, "Ymax");
  ExpectRelative(C.W, 2 * HalfWidth(0.5), Tol, "W");
  ExpectRelative(C.s_prime, 0.5, Tol, "s_prime");
  const TPeakFrameParam F = CZ.PeakFrameParams()->CopyToRecord();
  ExpectRelative(F.Xp_m, P.Centre - Sigma, Tol, "Xp_m");
  ExpectRelative(F.Xp_p, P.Centre + Sigma, Tol, "Xp_p");
  ExpectRelative(F.X_f, P.Centre, Tol, "X_f");
  ExpectRelative(F.A_f, 2 * H * std::exp(-0.5), Tol, "A_f");
  ExpectRelative(F.W, 4 * Sigma, Tol, "frame W");
}

TEST(ProcessedDocumentTest, GaussianPeaksGiveTheirAnalyticParameters) {
  auto S = ProcessedDocument();
  for (int Z = 0; Z < 2; ++Z)
    for (int E = 0; E < 3; ++E) {
      TDataCurveZoneList& CZL = *S->Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone();
      double Mean = 0;
      for (int K = 0; K < 4; ++K) {
        ExpectGaussian(*CZL.Items(K), Height(E, K, Z), Peaks[Z],
                       "zone " + std::to_string(Z) + " experiment " + std::to_string(E) + " curve " + std::to_string(K));
        Mean += Height(E, K, Z) / 4;
      }
      // Members of one centre and width average to a Gaussian of the mean height.
      ExpectGaussian(*CZL.CurveAverage(), Mean, Peaks[Z], "average of zone " + std::to_string(Z));
    }
}

TEST(ProcessedDocumentTest, ResultsSurviveASaveAndALoadAndARecalculation) {
  auto S = ProcessedDocument();
  TMemoryStream M;
  TVlxBINWriter W(&M);
  S->WriteDocument(W);
  auto L = std::make_unique<TDataStore>();
  M.SetPosition(0);
  TVlxBINReader R(&M);
  R.ReadRoot(L.get(), false);
  auto Same = [&](TDataStore& A, TDataStore& B, const char* AWhat) {
    SCOPED_TRACE(AWhat);
    for (int Z = 0; Z < 2; ++Z)
      for (int E = 0; E < 3; ++E) {
        TDataCurveZoneList& CA = *A.Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone();
        TDataCurveZoneList& CB = *B.Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone();
        for (int K = -1; K < 4; ++K) {
          const TDataCurveZone& X = K < 0 ? *CA.CurveAverage() : *CA.Items(K);
          const TDataCurveZone& Y = K < 0 ? *CB.CurveAverage() : *CB.Items(K);
          ASSERT_NE(Y.PeakFrameParams(), nullptr);
          EXPECT_EQ(X.StatMoments()->CopyToRecord().M2, Y.StatMoments()->CopyToRecord().M2);
          EXPECT_EQ(X.PeakContourParams()->CopyToRecord().W, Y.PeakContourParams()->CopyToRecord().W);
          EXPECT_EQ(X.PeakFrameParams()->CopyToRecord().A_f, Y.PeakFrameParams()->CopyToRecord().A_f);
          EXPECT_EQ(YOf(*X.CurveZoneDiff()), YOf(*Y.CurveZoneDiff()));
          EXPECT_EQ(YOf(*X.ConjPoints()), YOf(*Y.ConjPoints()));
        }
      }
  };
  Same(*S, *L, "loaded");
  L->RecalculateDocument();
  Same(*S, *L, "recalculated");
}

// Processing curve zone by curve zone (each one's zone step and post steps together) leaves exactly
// what the zone step of all of them followed by the post steps leaves: smoothing, a transformation,
// a zone that cuts nothing and an experiment zone without peak algorithm included.
TEST(ProcessedDocumentTest, CurveByCurveEqualsStepByStep) {
  auto S = ProcessedDocument();
  auto Smooth = std::make_unique<TAlgPreSavitzkyGolaySmooth>();
  Smooth->SetWindowWidth(7);
  Smooth->SetPassCount(2);
  S->Zones()->Items(0)->AlgorithmsPreList()->AddOwned(std::move(Smooth));
  S->Zones()->Items(1)->SetAlgTrans(std::make_unique<TAlgTransInversion>());
  S->Zones()->Items(1)->ExpZoneList()->Items(2)->SetAlgPeakParams(nullptr);
  S->Zones()->AddNew()->SetBounds(500, 600);
  // A NaN in one member's zone (its smoothing fails, the averages record failures) and a curve on a
  // slightly wider grid, as a file may hold, whose zone sources have fewer points than the others' (no
  // share in the zone source average; the smoothed average fails on the length).
  S->ExpSource()->Items(1)->CurvesSource()->Items(2)->CurveSource()->Y()->PointsForWriting()[120] = std::nan("");
  for (double& X : S->ExpSource()->Items(2)->CurvesSource()->Items(3)->CurveSource()->X()->PointsForWriting()) X *= 1.01;
  TMemoryStream M;
  TVlxBINWriter W(&M);
  S->WriteDocument(W);
  auto Load = [&] {
    auto L = std::make_unique<TDataStore>();
    M.SetPosition(0);
    TVlxBINReader R(&M);
    R.ReadRoot(L.get(), false);
    return L;
  };
  auto StepByStep = Load(), CurveByCurve = Load();
  auto ZoneBytes = [](TDataZone& Z) {
    TMemoryStream Out;
    TBINWriter Writer(&Out);
    Writer.WriteRoot(&Z);
    return Out.Bytes();
  };
  ASSERT_EQ(StepByStep->Zones()->Count(), 3);
  for (int Z = 0; Z < 3; ++Z) {
    SCOPED_TRACE(Z);
    TDataZone& A = *StepByStep->Zones()->Items(Z);
    TDataZone& B = *CurveByCurve->Zones()->Items(Z);
    A.ProcessDataPre();
    A.ProcessDataPost();
    B.ProcessData();
    EXPECT_EQ(ZoneBytes(A), ZoneBytes(B));
  }
  const TDataCurveZone& Smoothed = *StepByStep->Zones()->Items(0)->ExpZoneList()->Items(0)->CurvesZone()->Items(2);
  EXPECT_EQ(Smoothed.ErrorState(), etNoError) << Smoothed.ErrorMessage();
  EXPECT_EQ(StepByStep->Zones()->Items(0)->ExpZoneList()->Items(1)->CurvesZone()->Items(2)->ErrorState(), etAlgPre);
  EXPECT_NE(StepByStep->Zones()->Items(0)->ExpZoneList()->Items(1)->CurvesZone()->CurveAverage()->ErrorState(),
            etNoError);
  EXPECT_EQ(StepByStep->Zones()->Items(0)->ExpZoneList()->Items(2)->CurvesZone()->CurveAverage()->ErrorState(),
            etAlgPre);
  EXPECT_EQ(StepByStep->Zones()->Items(1)->ExpZoneList()->Items(2)->CurvesZone()->Items(0)->ErrorState(),
            etAlgPeakParams);
  EXPECT_NE(StepByStep->Zones()->Items(2)->ExpZoneList()->Items(0)->CurvesZone()->Items(0)->ErrorState(), etNoError);
}

// A zone processed as a whole is one bracket per experiment zone: whoever watches a curve list (the
// chart, and through it everything above) hears it open and close once, not every curve zone's steps.
TEST(ProcessedDocumentTest, ZoneProcessingIsOneBracketPerExperimentZone) {
  auto S = ProcessedDocument();
  TDataZone& Z = *S->Zones()->Items(0);
  std::vector<std::unique_ptr<TRecordingLink>> Links;
  for (int E = 0; E < Z.ExpZoneList()->Count(); ++E)
    Links.push_back(std::make_unique<TRecordingLink>(Z.ExpZoneList()->Items(E)->CurvesZone()));
  TRecordingLink ZoneLink(&Z);
  Z.ProcessData();
  const std::string List = std::to_string(TDataCurveZoneList::ClassInfo().ClassID);
  for (const auto& L : Links) EXPECT_EQ(L->Raw, (std::vector<std::string>{List + ":-1:-1", List + ":-2:-1"}));
  // Each bracket reaches the zone as the experiment zone list's forwarded pair of each experiment zone.
  EXPECT_FALSE(ZoneLink.Raw.empty());
  EXPECT_LE(ZoneLink.Raw.size(), 4u * static_cast<size_t>(Z.ExpZoneList()->Count()));
  const TDataCurveZone& CZ = *Z.ExpZoneList()->Items(2)->CurvesZone()->Items(3);
  EXPECT_EQ(CZ.ErrorState(), etNoError) << CZ.ErrorMessage();
  EXPECT_NE(CZ.StatMoments(), nullptr);
}

}  // namespace
}  // namespace vlx::test
