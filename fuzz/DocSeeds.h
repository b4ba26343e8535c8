// Seed documents of the document reader fuzz targets, built with the data layer and written with the
// system's own writers: one file per document, its first byte the flags of DocReaderFuzz.h.
#pragma once

#include "DocReaderFuzz.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataMarkers.h"
#include "UDataStore.h"
#include "UDataTables.h"
#include "UDataZones.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vlx::fuzz {

// A curve of N points: a peak at a third of the range over a sloping line.
inline std::unique_ptr<TDataCurveSource> SeedCurve(int AN, double AHeight) {
  auto Curve = std::make_unique<TDataCurveSource>();
  TDataCurvePointsXY& P = *Curve->CurveSource();
  P.SetCount(AN);
  for (int I = 0; I < AN; ++I) {
    P.X()->PointsForWriting()[I] = I;
    P.Y()->PointsForWriting()[I] = AHeight * std::exp(-0.5 * std::pow((I - AN / 3.0) / 3, 2)) + 0.01 * I;
  }
  Curve->SetName("curve " + std::to_string(AN));
  return Curve;
}

inline std::vector<std::pair<std::string, std::unique_ptr<TDataStore>>> SeedDocuments() {
  std::vector<std::pair<std::string, std::unique_ptr<TDataStore>>> Out;
  Out.emplace_back("empty", std::make_unique<TDataStore>());

  auto Curves = std::make_unique<TDataStore>();
  for (int E = 0; E < 2; ++E) {
    Curves->ExpSource()->AddNew()->SetName("sample " + std::to_string(E));
    for (int K = 0; K < 2; ++K) Curves->ExpSource()->Items(E)->CurvesSource()->Add(SeedCurve(24, 1 + K + E));
  }
  Curves->Zones()->AddNew()->SetBounds(3, 15);
  Out.emplace_back("curves", std::move(Curves));

  auto Tables = std::make_unique<TDataStore>();
  Tables->SetDataAuthor("Lab 3");
  Tables->SetDataCommentsAsText("first line\r\nsecond line\r\n");
  TDataParamDeclList& Decls = *Tables->ExpSource()->ParamDeclList();
  TDataParamDecl* T = Decls.AddNew();
  T->SetName("Temperature");
  T->SetIdentificator("Temp");
  T->SetValueType(vtFloat);
  TDataParamDecl* S = Decls.AddNew();
  S->SetName("Sample");
  S->SetIdentificator("Sample");
  Tables->ExpSource()->AddNew()->CurvesSource()->Add(SeedCurve(12, 2));
  TDataZone* Z = Tables->Zones()->AddNew();
  Z->SetBounds(1, 9);
  Z->SetName("zone");
  Tables->Zones()->AddNew()->SetBounds(4, 11);
  Out.emplace_back("tables-zones", std::move(Tables));
  return Out;
}

// Writes each seed as a flags byte followed by the stream.
struct TDocSeedWriter {
  std::filesystem::path Dir;
  int Count = 0;
  void Write(const std::string& AName, uint8_t AFlags, const std::vector<uint8_t>& AStream) {
    std::ofstream Out(Dir / AName, std::ios::binary);
    Out.put(static_cast<char>(AFlags));
    Out.write(reinterpret_cast<const char*>(AStream.data()), static_cast<std::streamsize>(AStream.size()));
    if (!Out) throw std::runtime_error("cannot write " + (Dir / AName).string());
    ++Count;
  }
};

// The seed program: every seed document through AWrite, which writes its streams.
inline int SeedMain(int argc, char** argv, const std::function<void(TDocSeedWriter&, const std::string&, TDataStore&)>& AWrite) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  RegisterDataClasses();
  std::filesystem::create_directories(argv[1]);
  TDocSeedWriter W{argv[1]};
  for (auto& [Name, Doc] : SeedDocuments()) AWrite(W, Name, *Doc);
  std::printf("%d seeds written to %s\n", W.Count, argv[1]);
  return 0;
}

}  // namespace vlx::fuzz
