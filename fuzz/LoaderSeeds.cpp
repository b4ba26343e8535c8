// Writes the seed corpus of the document loader fuzz target: each seed document in every variant the
// document writes (CRC checked and not), an older binary document, and files of no known variant.
//   loader_seeds OUTPUT_DIR
#include "DocSeeds.h"
#include "UGZFiler.h"
#include "UXMLFiler.h"

using namespace vlx;
using namespace vlx::fuzz;

int main(int argc, char** argv) {
  return SeedMain(argc, argv, [](TDocSeedWriter& W, const std::string& AName, TDataStore& ADoc) {
    W.Write(AName + ".vlx", DocCheckCrcFlag, WriteDocumentWith<TVlxBINWriter>(ADoc));
    W.Write(AName + "-nocrc.vlx", 0, WriteDocumentWith<TVlxBINWriter>(ADoc));
    W.Write(AName + ".vlxx", 0, WriteDocumentWith<TVlxXMLWriter>(ADoc));
    W.Write(AName + ".vlxz", DocCheckCrcFlag, WriteDocumentWith<TVlxBINGZWriter>(ADoc));
    W.Write(AName + ".vlxxz", 0, WriteDocumentWith<TVlxXMLGZWriter>(ADoc));
    if (AName == "curves") {
      // Generic variants under the document's readers: recognised by the root's class identifier
      // (XML) or not at all.
      W.Write(AName + "-generic.xml", 0, WriteDocumentWith<TXMLWriter>(ADoc));
      W.Write(AName + "-generic.bin", 0, WriteDocumentWith<TBINWriter>(ADoc));
      W.Write(AName + "-generic.bingz", 0, WriteDocumentWith<TBINGZWriter>(ADoc));
    }
  });
}
