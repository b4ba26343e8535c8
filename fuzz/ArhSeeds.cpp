// Writes the seed corpus of the STA archive fuzz target: archives with a few slots present (one of
// them empty, one on the edge of the Integer grid), none, and every slot.
//   arh_seeds OUTPUT_DIR
#include "ArchiveSeeds.h"

int main(int argc, char** argv) {
  using namespace vlx::test;
  TARHSpec Few = ARHWithSlots({ARHSlot(1, 0, 1, {10, -20, 30}, 2, -500), ARHSlot(1, 0, 3, {}),
                               ARHSlot(2, 1, 8, {1, 2, 3, 4}, 255, 2147483000), ARHSlot(3, 3, 8, {7})});
  Few.NameRaz = "\xCC\xE5\xE4\xFC";
  Few.RegistrNumber = "N-1";
  TARHSpec All;
  for (int C = 1; C <= 3; ++C)
    for (int K = 0; K < 4; ++K)
      for (int S = 1; S <= 8; ++S) All.Slots.push_back(ARHSlot(C, K, S, {C, K, S}, 1, 0));
  return vlx::fuzz::WriteSeeds(argc, argv, {{"few.arh", ARHArchive(Few)}, {"none.arh", ARHArchive({})}, {"all.arh", ARHArchive(All)}});
}
