// The document the benchmarks work on: N curves of 4000 points (three Gaussian peaks on a sloping
// line with noise, 50 curves per experiment) in 3 zones, each zone smoothed by Savitzky-Golay 15,
// with a linear base line through the marker bounds and every peak group.
#pragma once

#include "UClassDictionary.h"
#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"

#include <cmath>
#include <memory>
#include <random>

namespace vlx::bench {

inline constexpr int BenchPoints = 4000;
inline constexpr int BenchCurvesPerExp = 50;

struct TBenchDocumentSetup {
  // A moving average of 5 points, twice, after the Savitzky-Golay smoothing of each zone.
  bool MovingAverage = false;
  // Processed once built; otherwise zone smoothing is held while building, so that nothing is
  // processed before the caller asks.
  bool Processed = true;
};

inline std::unique_ptr<TDataStore> BuildBenchDocument(int ACurves, const TBenchDocumentSetup& ASetup = {}) {
  RegisterDataClasses();
  auto S = std::make_unique<TDataStore>();
  if (!ASetup.Processed) S->SetAutoRecalc(psZoneSmoothing, false);
  std::mt19937_64 Random(7);
  std::normal_distribution<double> Noise(0, 2e-3);
  for (int Done = 0; Done < ACurves;) {
    TDataExp* E = S->ExpSource()->AddNew();
    E->CurvesSource()->BeginUpdate();
    for (int C = 0; C < BenchCurvesPerExp && Done < ACurves; ++C, ++Done) {
      auto Curve = std::make_unique<TDataCurveSource>();
      TDataCurvePointsXY& P = *Curve->CurveSource();
      P.SetCount(BenchPoints);
      for (int I = 0; I < BenchPoints; ++I) {
        const double X = I / double(BenchPoints);
        double Y = 0.1 + 0.05 * X + Noise(Random);
        for (double Centre : {0.2, 0.5, 0.8}) Y += std::exp(-0.5 * std::pow((X - Centre) / 0.02, 2));
        P.X()->PointsForWriting()[I] = X;
        P.Y()->PointsForWriting()[I] = Y;
      }
      E->CurvesSource()->Add(std::move(Curve));
    }
    E->CurvesSource()->EndUpdate();
  }
  for (double Centre : {0.2, 0.5, 0.8}) {
    TDataZone* Z = S->Zones()->AddNew();
    Z->SetBounds(Centre - 0.12, Centre + 0.12);
    auto SG = std::make_unique<TAlgPreSavitzkyGolaySmooth>();
    SG->SetWindowWidth(15);
    Z->AlgorithmsPreList()->Add(SG.release());
    if (ASetup.MovingAverage) {
      auto MA = std::make_unique<TAlgPreRectangleSmooth>();
      MA->SetWindowWidth(5);
      MA->SetPassCount(2);
      Z->AlgorithmsPreList()->Add(MA.release());
    }
    for (int E = 0; E < Z->ExpZoneList()->Count(); ++E) {
      TDataExpZone& EZ = *Z->ExpZoneList()->Items(E);
      // Through the marker bounds: the automatic search walks point by point and has no array form
      // in the numpy comparison.
      auto Line = std::make_unique<TAlgPostLinearBaseLine>();
      Line->SetPointsAuto(false);
      EZ.SetAlgBaseLine(std::move(Line));
      EZ.SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
    }
  }
  if (ASetup.Processed)
    S->RecalculateDocument();
  else
    S->SetAutoRecalc(psZoneSmoothing, true);
  return S;
}

}  // namespace vlx::bench
