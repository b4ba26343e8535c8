/*
 * Builds a three-experiment document that is fully set up and processed, turns documents and files
 * into bytes and back, and gives each test its own temporary folder. MakeRichDocument adds curves
 * and zones first, then sets smoothing per zone and base line and peak algorithms per experiment
 * zone, and recalculates once at the end. StoreBytes writes a document to memory with the Vlx
 * binary writer, while FileBytes and SetFileBytes read or replace a whole file.
 */
#include "FileFixture.h"

#include "DocFixture.h"
#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"
#include "UDataPeakParams.h"
#include "UStreams.h"
#include "UVlxReadWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vlx::test {

std::unique_ptr<TDataStore> MakeRichDocument() {
  RegisterDocTestClasses();
  auto S = std::make_unique<TDataStore>();
  S->SetAverageOnly(false);
  S->SetDataAuthor("Analyst, lab 2");
  S->SetDataCommentsAsText("Buffer pH 4.6\r\nDeaerated 10 min\r\n");
  S->PeakParamsVisibility()->SetStatMomentParamVisible(smM2, false);
  constexpr int Points = 301;
  for (int E = 0; E < 3; ++E) {
    S->ExpSource()->AddNew()->SetName("Exp " + std::to_string(E + 1));
    for (int K = 0; K < 4; ++K) {
      std::vector<double> Y(Points);
      for (int I = 0; I < Points; ++I)
        // The third experiment gets the zero base line: its peaks stand on no slope.
        Y[I] = (E == 2 ? 0.0 : 0.2 + 0.001 * I) + (1 + 0.1 * K + 0.3 * E) * std::exp(-0.5 * std::pow((I - 80) / 9.0, 2)) +
               (0.5 + 0.05 * K) * std::exp(-0.5 * std::pow((I - 210) / 12.0, 2));
      auto Curve = std::make_unique<TDataCurveSource>();
      FillCurve(*Curve->CurveSource(), Y);
      S->ExpSource()->Items(E)->CurvesSource()->Add(std::move(Curve));
    }
  }
  // Markers are set 5 inside these bounds, so the first zone's markers span 40 to 120.
  const std::pair<double, double> Bounds[] = {{35, 125}, {150, 270}};
  for (int ZI = 0; ZI < 2; ++ZI) {
    TDataZone* Z = S->Zones()->AddNew();
    Z->SetBounds(Bounds[ZI].first, Bounds[ZI].second);
    if (ZI == 0) {
      auto SG = std::make_unique<TAlgPreSavitzkyGolaySmooth>();
      SG->SetWindowWidth(7);
      Z->AlgorithmsPreList()->Add(SG.release());
    } else {
      auto MA = std::make_unique<TAlgPreRectangleSmooth>();
      MA->SetWindowWidth(5);
      MA->SetPassCount(2);
      Z->AlgorithmsPreList()->Add(MA.release());
      Z->SetAlgTrans(std::make_unique<TAlgTransInversion>());
    }
    for (int E = 0; E < 3; ++E) {
      TDataExpZone& EZ = *Z->ExpZoneList()->Items(E);
      if (E == 0) {
        auto Linear = std::make_unique<TAlgPostLinearBaseLine>();
        Linear->SetPointsAuto(false);
        EZ.SetAlgBaseLine(std::move(Linear));
      } else if (E == 1) {
        auto Spline = std::make_unique<TAlgPostSplineBaseLine>();
        Spline->SetConjPointsNum(4);
        EZ.SetAlgBaseLine(std::move(Spline));
      } else {
        EZ.SetAlgBaseLine(std::make_unique<TAlgPostZeroBaseLine>());
      }
      EZ.SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
      for (int K = 0; K < 4; ++K) EZ.CurvesZone()->Items(K)->Marker()->SetBounds(Bounds[ZI].first + 5, Bounds[ZI].second - 5);
      EZ.CurvesZone()->CurveAverage()->Marker()->SetBounds(Bounds[ZI].first + 5, Bounds[ZI].second - 5);
    }
  }
  // Recalculation runs only after every algorithm and marker is in place.
  S->RecalculateDocument();
  return S;
}

std::vector<uint8_t> StoreBytes(TDataStore& AStore) {
  TMemoryStream M;
  TVlxBINWriter W(&M);
  W.WriteRoot(&AStore);
  return M.Bytes();
}

std::vector<uint8_t> FileBytes(const std::string& AFileName) {
  TFileStream F(AFileName, TFileStream::fmOpenRead);
  // The buffer is sized to the whole file and filled in one read.
  std::vector<uint8_t> Bytes(static_cast<size_t>(F.Size()));
  F.ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  return Bytes;
}

void SetFileBytes(const std::string& AFileName, const std::vector<uint8_t>& ABytes) {
  TFileStream F(AFileName, TFileStream::fmCreate);
  F.WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size()));
}

TTempDir::TTempDir() {
  std::string Pattern = (std::filesystem::temp_directory_path() / "vlxtest.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place; if it fails, the constructor throws and no folder is
  // kept.
  if (!::mkdtemp(Pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  FPath = Pattern;
}

TTempDir::~TTempDir() {
  // The error-code overload keeps the destructor from throwing, and any failure to remove the
  // folder is ignored.
  std::error_code Error;
  std::filesystem::remove_all(FPath, Error);
}

std::vector<std::string> TTempDir::Names() const {
  std::vector<std::string> Result;
  for (const auto& Entry : std::filesystem::directory_iterator(FPath)) Result.push_back(Entry.path().filename().string());
  // Sorting makes the result independent of the order in which the directory lists its entries.
  std::sort(Result.begin(), Result.end());
  return Result;
}

}  // namespace vlx::test
