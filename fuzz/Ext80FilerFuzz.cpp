// Fuzz target of the reader of older binary documents (TVlxBINExtended80Reader), whose loaded trees
// are saved in the current binary format: see DocReaderFuzz.h.
#include "DocReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace vlx;
  return fuzz::FuzzDocumentReader<TVlxBINExtended80Reader, TVlxBINWriter, TVlxBINReader>("ext80filer", AData,
                                                                                         ASize);
}
