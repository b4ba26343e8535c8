// Writes the seed corpus of the gzip document reader fuzz target: each seed document in the gzip
// variant (CRC checked and not), its content for the target to compress, and streams the reader must
// refuse: the generic gzip variant and a plain document.
//   gzfiler_seeds OUTPUT_DIR
#include "DocSeeds.h"
#include "UGZFiler.h"

using namespace vlx;
using namespace vlx::fuzz;

namespace {

// What the gzip variant holds inside its member.
std::vector<uint8_t> GzipContent(TDataStore& ADoc) {
  const std::vector<uint8_t> Member = WriteDocumentWith<TVlxBINGZWriter>(ADoc);
  TMemoryStream Source(Member);
  TMemoryStream Plain;
  GzipDecompress(Source, Plain);
  return Plain.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
  return SeedMain(argc, argv, [](TDocSeedWriter& W, const std::string& AName, TDataStore& ADoc) {
    const std::vector<uint8_t> Gz = WriteDocumentWith<TVlxBINGZWriter>(ADoc);
    W.Write(AName, 0, Gz);
    W.Write(AName + "-crc", DocCheckCrcFlag, Gz);
    W.Write(AName + "-content", DocCompressFlag, GzipContent(ADoc));
    if (AName == "curves") {
      W.Write(AName + "-generic", DocCheckCrcFlag, WriteDocumentWith<TBINGZWriter>(ADoc));
      W.Write(AName + "-plain", 0, WriteDocumentWith<TVlxBINWriter>(ADoc));
    }
  });
}
