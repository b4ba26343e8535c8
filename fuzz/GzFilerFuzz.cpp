// Fuzz target of the gzip variant of the binary document files (TVlxBINGZReader): see DocReaderFuzz.h.
#include "DocReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace vlx;
  return fuzz::FuzzDocumentReader<TVlxBINGZReader, TVlxBINGZWriter, TVlxBINGZReader>("gzfiler", AData, ASize,
                                                                                       true);
}
