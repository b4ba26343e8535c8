// Writes the seed corpus of the fuzz target of older binary documents: each seed document as the
// older files stored it (every double and double array as 80-bit values, under the older signature),
// CRC checked and not, and the same tree under the current format, which the reader must refuse.
//   ext80filer_seeds OUTPUT_DIR
#include "DocSeeds.h"
#include "UExtended.h"

using namespace vlx;
using namespace vlx::fuzz;

namespace {

// The binary writer as older versions used it: extended values in place of doubles.
class TExtended80Writer : public TBINWriter {
public:
  using TBINWriter::TBINWriter;
  const TFilerInfo& FilerInfo() const override { return TVlxBINExtended80Reader::ClassFilerInfo(); }
  int32_t WriteDouble(const TIDInfo& AIDInfo, double AItem, bool ADoWrite) override {
    return WriteExtended(AIDInfo, AItem, ADoWrite);
  }
  int32_t WriteDoubleArray(const TIDInfo& AIDInfo, std::span<const double> AItem, bool ADoWrite) override {
    const std::vector<TExtended> Values(AItem.begin(), AItem.end());
    return WriteExtendedArray(AIDInfo, Values, ADoWrite);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return SeedMain(argc, argv, [](TDocSeedWriter& W, const std::string& AName, TDataStore& ADoc) {
    const std::vector<uint8_t> Older = WriteDocumentWith<TExtended80Writer>(ADoc);
    W.Write(AName, 0, Older);
    W.Write(AName + "-crc", DocCheckCrcFlag, Older);
    if (AName == "curves") W.Write(AName + "-current", 0, WriteDocumentWith<TVlxBINWriter>(ADoc));
  });
}
