// Writes the bundled example document: two experiments of differential-pulse stripping curves (a
// sample and the same sample after a standard addition) with the cadmium and lead peaks on a sloping
// background, two zones around the peaks, smoothed, with base lines and peak parameters computed.
// The data are synthetic and the same on every run (fixed noise seed, fixed dates), so the
// document can be made again byte for byte.
//
// Usage: vlxexample OUTFILE
#include "UClassDictionary.h"
#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace vlx;

// The potential scan, in volts.
constexpr double ScanStart = -0.90;
constexpr double ScanStep = 0.002;
constexpr int ScanPoints = 351;  // up to -0.20 V

// A stripping peak: the differential-pulse shape 4 e^k(E-Ep) / (1 + e^k(E-Ep))^2 of height Ip,
// with a smaller k (a slower fall) after the maximum, as real peaks tail.
struct TPeak {
  double Potential;  // V
  double Height;     // µA
  double RiseSlope;  // 1/V: nF/RT for n = 2 at 25 C
  double FallSlope;  // 1/V
};

double PeakCurrent(const TPeak& APeak, double AE) {
  const double K = AE < APeak.Potential ? APeak.RiseSlope : APeak.FallSlope;
  const double X = std::exp(K * (AE - APeak.Potential));
  return APeak.Height * 4 * X / ((1 + X) * (1 + X));
}

// Charging current rising along the scan, a little curved.
double Background(double AE) {
  const double U = AE - ScanStart;
  return 0.35 + 0.55 * U + 0.25 * U * U;
}

// Normal deviates by Box-Muller on the generator's own 32-bit values: std::normal_distribution
// gives different numbers in different standard libraries.
class TNoise {
public:
  explicit TNoise(uint32_t ASeed) : FEngine(ASeed) {}
  double Next(double ASigma) {
    const double U1 = (FEngine() + 0.5) / 4294967296.0;
    const double U2 = (FEngine() + 0.5) / 4294967296.0;
    return ASigma * std::sqrt(-2 * std::log(U1)) * std::cos(2 * std::numbers::pi * U2);
  }

private:
  std::mt19937 FEngine;
};

struct TExperiment {
  const char* Name;
  double Scale;  // peak heights relative to the sample
  double Shift;  // V, of both peaks
};

constexpr double NernstSlope = 2 * 38.92;  // nF/RT, n = 2, 1/V
constexpr TPeak Cadmium{-0.600, 0.62, NernstSlope, 0.8 * NernstSlope};
constexpr TPeak Lead{-0.420, 0.48, NernstSlope, 0.75 * NernstSlope};
constexpr TExperiment Experiments[] = {{"Sample", 1.0, 0.0}, {"Sample + 10 µg/L Cd, Pb", 1.85, 0.006}};
constexpr int ScansPerExperiment = 4;

struct TZone {
  const char* Name;
  double Left, Right;              // V
  double MarkerLeft, MarkerRight;  // V: where the base line meets the background
};
constexpr TZone Zones[] = {{"Cd", -0.740, -0.480, -0.720, -0.500}, {"Pb", -0.530, -0.290, -0.520, -0.310}};

// 14 March 2024, 10:30 as a date-time value (days since 30 December 1899).
double MeasurementDate() {
  using namespace std::chrono;
  const auto Days = sys_days{year{2024} / March / 14} - sys_days{year{1899} / December / 30};
  return Days.count() + 10.5 / 24;
}

std::unique_ptr<TDataStore> MakeExample() {
  auto S = std::make_unique<TDataStore>();
  S->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  S->SetAverageOnly(false);
  S->SetDataAuthor("Velorix example");
  S->SetDateTime(MeasurementDate());
  S->SetDataCommentsAsText(
      "Synthetic example: differential pulse anodic stripping, acetate buffer pH 4.6\r\n"
      "Scan -0.90..-0.20 V, step 2 mV; currents in µA\r\n"
      "Experiment 2: the sample after a standard addition of 10 µg/L Cd and Pb\r\n");

  TNoise Noise(20240314);
  for (const TExperiment& E : Experiments) {
    TDataExp* Exp = S->ExpSource()->AddNew();
    Exp->SetName(E.Name);
    for (int K = 0; K < ScansPerExperiment; ++K) {
      // Replicate scans differ by a few per cent in peak height and drift slightly in background.
      const double Replicate = 1 + 0.025 * (K - 1.5) / 1.5;
      const TPeak Cd{Cadmium.Potential + E.Shift, Cadmium.Height * E.Scale * Replicate, Cadmium.RiseSlope, Cadmium.FallSlope};
      const TPeak Pb{Lead.Potential + E.Shift, Lead.Height * E.Scale * (2 - Replicate), Lead.RiseSlope, Lead.FallSlope};
      auto Curve = std::make_unique<TDataCurveSource>();
      TDataCurvePointsXY& P = *Curve->CurveSource();
      P.BeginUpdate();
      P.SetCount(ScanPoints);
      for (int I = 0; I < ScanPoints; ++I) {
        const double Potential = ScanStart + ScanStep * I;
        P.X()->PointsForWriting()[I] = Potential;
        P.Y()->PointsForWriting()[I] = Background(Potential) * (1 + 0.01 * K) + PeakCurrent(Cd, Potential) +
                             PeakCurrent(Pb, Potential) + Noise.Next(0.004);
      }
      P.EndUpdate();
      TDataCurveSource* Added = Curve.get();
      Exp->CurvesSource()->Add(std::move(Curve));
      Added->SetName("Scan " + std::to_string(K + 1));
    }
  }

  for (int ZI = 0; ZI < 2; ++ZI) {
    const TZone& ZD = Zones[ZI];
    TDataZone* Z = S->Zones()->AddNew();
    Z->SetName(ZD.Name);
    Z->SetBounds(ZD.Left, ZD.Right);
    auto Smooth = std::make_unique<TAlgPreSavitzkyGolaySmooth>();
    Smooth->SetWindowWidth(9);
    Z->AlgorithmsPreList()->Add(Smooth.release());
    for (int E = 0; E < Z->ExpZoneList()->Count(); ++E) {
      TDataExpZone& EZ = *Z->ExpZoneList()->Items(E);
      // A straight base line under the cadmium peak, a spline under the lead peak, whose background
      // bends with the tail of the cadmium peak.
      if (ZI == 0) {
        auto Linear = std::make_unique<TAlgPostLinearBaseLine>();
        Linear->SetPointsAuto(false);
        EZ.SetAlgBaseLine(std::move(Linear));
      } else {
        auto Spline = std::make_unique<TAlgPostSplineBaseLine>();
        Spline->SetConjPointsNum(6);
        EZ.SetAlgBaseLine(std::move(Spline));
      }
      EZ.SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
      TDataCurveZoneList& Curves = *EZ.CurvesZone();
      for (int K = 0; K < Curves.Count(); ++K) Curves.Items(K)->Marker()->SetBounds(ZD.MarkerLeft, ZD.MarkerRight);
      Curves.CurveAverage()->Marker()->SetBounds(ZD.MarkerLeft, ZD.MarkerRight);
    }
  }
  S->RecalculateDocument();
  return S;
}

// The first curve zone whose processing failed, or none.
const TDataCurveZone* FirstFailure(const TDataStore& AStore) {
  for (int Z = 0; Z < AStore.Zones()->Count(); ++Z)
    for (int E = 0; E < AStore.Zones()->Items(Z)->ExpZoneList()->Count(); ++E) {
      const TDataCurveZoneList& L = *AStore.Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone();
      if (L.CurveAverage()->ErrorState() != etNoError) return L.CurveAverage();
      for (int K = 0; K < L.Count(); ++K)
        if (L.Items(K)->ErrorState() != etNoError) return L.Items(K);
    }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: vlxexample OUTFILE\n";
    return 2;
  }
  try {
    RegisterDataClasses();
    // The file information records the moment of the save: a fixed one keeps the file reproducible.
    SetDataClock([] { return MeasurementDate() + 1.0 / 24; });
    auto Store = MakeExample();
    if (const TDataCurveZone* Failed = FirstFailure(*Store)) {
      std::cerr << Failed->Name() << ": " << Failed->ErrorMessage() << "\n";
      return 1;
    }
    Store->WriteToFile(argv[1]);
    // What was written must open again.
    TDataStore::ReadFromFile(argv[1], false);
    return 0;
  } catch (const std::exception& E) {
    std::cerr << E.what() << "\n";
    return 1;
  }
}
