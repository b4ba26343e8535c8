// Fuzz target of the document loader: any bytes as a document file, the variant found by the
// document's readers in their order (older binary, binary, XML, gzip binary, gzip XML), as opening a
// file does. The first byte holds flags (bit 7: the CRC is checked), the rest is the file. After every
// input:
//  - only the loader's and the readers' own errors come out, never an assertion or a foreign one;
//  - a document that loads has the format type of a variant the document can write, keeps the tree
//    invariants and closed brackets, and saves in that variant; the saved file loads as the same
//    variant, and both documents write the same binary bytes.
#include "DocReaderFuzz.h"
#include "UDataLoader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace vlx;
  RegisterDataClasses();
  if (ASize < 1) return 0;
  const fuzz::TTreeInvariants Invariants("loader", 4 * BinMaxNesting);
  const bool IgnoreCRC = (AData[0] & fuzz::DocCheckCrcFlag) == 0;
  std::unique_ptr<TDataStore> Doc;
  try {
    TMemoryStream S(std::vector<uint8_t>(AData + 1, AData + ASize));
    Doc = TDataStore::ReadFromStream(S, IgnoreCRC);
  } catch (const EAssertionFailed& E) {
    Invariants.Fail(std::string("internal assertion while loading: ") + E.what());
  } catch (const EVelorixError&) {
    return 0;
  } catch (const std::exception& E) {
    Invariants.Fail(std::string("foreign exception while loading: ") + E.what());
  } catch (...) {
    Invariants.Fail("non-standard exception while loading");
  }
  Invariants.CheckTree(*Doc);
  const TFileFormatType Type = Doc->FileInfo()->FormatType();
  if (!Doc->GetWriterByType(Type)) Invariants.Fail("loaded with a format type the document cannot write");

  std::unique_ptr<TDataStore> Copy;
  try {
    TMemoryStream Saved;
    Doc->WriteToStream(Saved);
    Saved.SetPosition(0);
    Copy = TDataStore::ReadFromStream(Saved, false);
  } catch (const std::exception& E) {
    Invariants.Fail(std::string("saving and reopening a loaded document failed: ") + E.what());
  }
  Invariants.CheckTree(*Copy);
  if (Copy->FileInfo()->FormatType() != Type) Invariants.Fail("the saved document reopens as another variant");
  // A text variant keeps what it read digit for digit only from its second reading on: then the
  // first reopened document is the reference and a second one is compared with it.
  std::vector<uint8_t> First, Second;
  try {
    if (Type == TFileFormatType::fftXML || Type == TFileFormatType::fftXMLGZ) {
      TMemoryStream Again;
      Copy->WriteToStream(Again);
      Again.SetPosition(0);
      Doc = std::move(Copy);
      Copy = TDataStore::ReadFromStream(Again, false);
    }
    First = fuzz::WriteDocumentWith<TVlxBINWriter>(*Doc);
    Second = fuzz::WriteDocumentWith<TVlxBINWriter>(*Copy);
  } catch (const std::exception& E) {
    Invariants.Fail(std::string("writing the documents failed: ") + E.what());
  }
  if (First != Second) Invariants.Fail("the reopened document differs from the one saved");
  return 0;
}
