// Writes the seed corpus of the packed VALab archive fuzz target. The first byte is the target's
// switch: 0 = a container follows, 1 = the target packs the rest as "data1.dat" itself.
//   container_seeds OUTPUT_DIR
#include "ArchiveSeeds.h"

int main(int argc, char** argv) {
  using namespace vlx::test;
  using vlx::fuzz::ValabSeedArchive;
  const std::string Raw(1, '\0'), Packs(1, '\1');
  std::vector<std::pair<std::string, std::string>> Seeds;
  for (int T = 0; T < 4; ++T) {
    Seeds.push_back({"container-type" + std::to_string(T),
                     Raw + Container({{"", "readme.txt", "text"}, {"sub", "x.bin", "12345"}, {"", "data1.dat", ValabSeedArchive(T)}})});
    Seeds.push_back({"packed-type" + std::to_string(T), Packs + ValabSeedArchive(T)});
  }
  Seeds.push_back({"plain-type0", Raw + ValabSeedArchive(0)});
  Seeds.push_back({"parent-step", Raw + Container({{"", "../x", "x"}, {"", "data1.dat", ValabSeedArchive(0)}})});
  Seeds.push_back({"no-entry", Raw + Container({{"", "data2.dat", ValabSeedArchive(0)}})});
  return vlx::fuzz::WriteSeeds(argc, argv, Seeds);
}
