// Writes the seed corpus of the plain VALab archive fuzz target: an archive of every type, a short
// peak table, an empty one.
//   valab_seeds OUTPUT_DIR
#include "ArchiveSeeds.h"

int main(int argc, char** argv) {
  using namespace vlx::test;
  std::vector<std::pair<std::string, std::string>> Seeds;
  for (int T = 0; T < 4; ++T) Seeds.push_back({"type" + std::to_string(T) + ".dat", vlx::fuzz::ValabSeedArchive(T)});
  Seeds.push_back({"empty.dat", ValabArchive(0, "")});
  Seeds.push_back({"skipped.dat", ValabArchive(0, ValabCell('4', "") + ValabCell('1', ValabCurve('7', "") +
                                                                                       Rec(2, "\x09")))});
  return vlx::fuzz::WriteSeeds(argc, argv, Seeds);
}
