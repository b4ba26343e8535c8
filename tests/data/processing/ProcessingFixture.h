// Shared pieces of the processing tests: the value-map editors installed for one test, curve zones
// built from plain values, and the check that nothing non-finite was stored as a result.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "DocFixture.h"
#include "UAlgParamMap.h"
#include "UDataAlgorithms.h"
#include "UDataCurvePoints.h"
#include "UDataCurves.h"
#include "UDataPeakParams.h"

namespace vlx::test {

// Every algorithm with parameters gets a value map as its editor while this lives.
struct TMapEditors {
  TMapEditors() { SetAlgParamFrameFactory(AlgParamMapFactory); }
  ~TMapEditors() { SetAlgParamFrameFactory(nullptr); }
  TMapEditors(const TMapEditors&) = delete;
  TMapEditors& operator=(const TMapEditors&) = delete;
};

// X and Y given as they are (X need not be a grid).
inline void FillXY(TDataCurvePointsXY& APoints, const std::vector<double>& AX, const std::vector<double>& AY) {
  APoints.SetCount(static_cast<int32_t>(AX.size()));
  for (size_t I = 0; I < AX.size(); ++I) {
    APoints.X()->PointsForWriting()[I] = AX[I];
    APoints.Y()->PointsForWriting()[I] = AY[I];
  }
}

// A Gaussian peak of height AHeight at ACentre with deviation ASigma on X = 0 .. N-1, over a
// sloping line.
inline std::vector<double> GaussOnLine(int AN, double AHeight, double ACentre, double ASigma, double ASlope) {
  std::vector<double> Y(static_cast<size_t>(AN));
  for (int I = 0; I < AN; ++I) {
    const double D = (I - ACentre) / ASigma;
    Y[static_cast<size_t>(I)] = AHeight * std::exp(-0.5 * D * D) + ASlope * I;
  }
  return Y;
}

template <typename TObject>
std::string NonFiniteRecord(const char* AWhat, const TObject* AObject) {
  if (!AObject) return {};
  const typename TObject::TRecord R = AObject->CopyToRecord();
  for (double TObject::TRecord::*Field : TObject::TRecord::Fields)
    if (!std::isfinite(R.*Field)) return std::string(AWhat) + " holds " + std::to_string(R.*Field);
  return {};
}

// The first non-finite value a curve zone holds as a result, described; empty when there is none.
inline std::string NonFiniteResult(const TDataCurveZone& CZ) {
  auto Scan = [](const char* AWhat, const TDataCurvePointsXY* P) -> std::string {
    if (!P) return {};
    for (const TDataCurvePoints* A : {P->X(), P->Y()})
      for (double V : std::as_const(*A).Points())
        if (!std::isfinite(V)) return std::string(AWhat) + " holds " + std::to_string(V);
    return {};
  };
  for (auto [What, P] : {std::pair{"CurvePre", CZ.CurvePre()}, std::pair{"CurveZoneBase", CZ.CurveZoneBase()},
                         std::pair{"CurveZoneDiff", CZ.CurveZoneDiff()}, std::pair{"ConjPoints", CZ.ConjPoints()}})
    if (std::string S = Scan(What, P); !S.empty()) return S;
  if (std::string S = NonFiniteRecord("StatMoments", CZ.StatMoments()); !S.empty()) return S;
  if (std::string S = NonFiniteRecord("PeakContourParams", CZ.PeakContourParams()); !S.empty()) return S;
  return NonFiniteRecord("PeakFrameParams", CZ.PeakFrameParams());
}

}  // namespace vlx::test
