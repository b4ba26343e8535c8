// Seed archives for the instrument archive fuzz targets, from the tests' own writer of the layouts.
#pragma once

#include "../tests/data/support/ArchiveWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vlx::fuzz {

// A plain VALab archive of the given type: two cells with curves of every kind, markers, peaks,
// parameters, comments, a method record and records of unknown tags.
inline std::string ValabSeedArchive(int AType) {
  using namespace vlx::test;
  auto CurveRecs = [&](const TPoints& APoints) {
    std::string R = AType == 1 ? Rec(2, std::string(1, '\1')) + Rec(3, LESingle(0.25f)) + ValabPeaksRec(1, true, "Cd", 1)
                               : Rec(1, std::string(1, '\1')) + Rec(5, std::string(1, '\1')) +
                                     ValabPeaksRec(AType, AType != 2, "Pb", 2) + Rec(8, std::string(16, 'p'));
    return R + Rec(99, "x") + ValabPointsRec(AType, APoints);
  };
  const std::string Marker = Rec(1, LESingle(-0.5f) + LESingle(0.5f)) + Rec(2, "Zn") + Rec(3, LE(1, 4));
  std::string Params = Rec(3, LEDouble(10) + LEDouble(20) + LEDouble(1) + "\x02" "ab") + Rec(6, std::string(16, 'd'));
  std::string Doubles;
  for (int I = 0; I < 12; ++I) Doubles += LEDouble(I);
  Params += Rec(4, Doubles) + Rec(5, Doubles.substr(0, 56));
  return ValabArchive(AType, Rec(2, "\xCA\xEE\xEC") + Rec(3, ShortStr("m", 50)) +
                                 ValabCell('1', Params + Rec(2, "\x01" + Marker) +
                                                    ValabCurve('0', CurveRecs({{-0.5f, 1}, {0, 2}, {0.5f, 3}})) +
                                                    ValabCurve('2', CurveRecs({{1, 1}, {2, 4}})) +
                                                    ValabCurve('2', CurveRecs({})) + ValabCurve('1', CurveRecs({{3, 3}}))) +
                                 ValabCell('2', ValabCurve('3', CurveRecs({{-1, 0}, {1, 1}}))) + "tail");
}

inline int WriteSeeds(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& ASeeds) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  for (const auto& [Name, Bytes] : ASeeds) {
    std::ofstream Out(std::filesystem::path(argv[1]) / Name, std::ios::binary);
    Out << Bytes;
    if (!Out) return 1;
  }
  std::printf("%zu seeds written to %s\n", ASeeds.size(), argv[1]);
  return 0;
}

}  // namespace vlx::fuzz
