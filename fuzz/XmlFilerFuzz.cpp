// Fuzz target of the XML reader. The first byte holds flags (bit 0: the reader does not validate
// types), the rest is the document, read into a document root. The probe (CanHandle) runs on it
// first and must answer without failing. After every input, whether it loaded or not:
//  - only the system's own errors come out of the reader; an assertion error is a finding too, as
//    is anything else (std::bad_alloc, a crash);
//  - the tree keeps the invariants of TreeInvariants.h.
// After a good load, also:
//  - the tree writes; the text is accepted by the probe, reads back into a new root with a validating
//    reader, and the copy writes the same text.
#include "TreeInvariants.h"
#include "UClassDictionary.h"
#include "UStreams.h"
#include "UXMLFiler.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using namespace vlx;
using namespace vlx::fuzz;

namespace {

constexpr const char* Target = "xmlfiler";
constexpr uint8_t LenientFlag = 0x01;

const TTreeInvariants& Invariants() {
  static const TTreeInvariants Checks(Target, 4 * XmlMaxNesting);
  return Checks;
}

std::vector<uint8_t> Write(TDataObject& ARoot) {
  TMemoryStream S;
  TXMLWriter W(&S);
  W.WriteRoot(&ARoot);
  return S.Bytes();
}

void Read(const std::vector<uint8_t>& ABytes, TDataObject& ARoot, bool AValidate) {
  TMemoryStream S(ABytes);
  TXMLReader R(&S);
  R.SetTypeValidate(AValidate);
  R.ReadRoot(&ARoot, false);
}

template <typename F>
void MustNotFail(const char* AWhat, F&& AStep) {
  try {
    AStep();
  } catch (const std::exception& E) {
    Invariants().Fail(std::string(AWhat) + " failed: " + E.what());
  } catch (...) {
    Invariants().Fail(std::string(AWhat) + " failed with a foreign exception");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  RegisterDataClasses();
  if (ASize < 1) return 0;
  const bool Validate = (AData[0] & LenientFlag) == 0;
  const std::vector<uint8_t> Bytes(AData + 1, AData + ASize);

  {
    TMemoryStream Probe(Bytes);
    MustNotFail("probing", [&] { TXMLReader::Class().CanHandle(Probe); });
  }

  auto Root = std::make_unique<TDataStore>();
  bool Loaded = false;
  {
    TBracketLink Link;
    Link.SetDataSource(Root.get());
    try {
      Read(Bytes, *Root, Validate);
      Loaded = true;
    } catch (const EAssertionFailed& E) {
      Invariants().Fail(std::string("internal assertion while reading: ") + E.what());
    } catch (const EVelorixError&) {
      // The reader's own refusal: the tree must still be sound.
    } catch (const std::exception& E) {
      Invariants().Fail(std::string("foreign exception while reading: ") + E.what());
    } catch (...) {
      Invariants().Fail("non-standard exception while reading");
    }
    Invariants().CheckBrackets(Link);
    Invariants().CheckTree(*Root);
  }
  if (!Loaded) return 0;

  std::vector<uint8_t> First;
  MustNotFail("writing the loaded tree", [&] { First = Write(*Root); });
  {
    TMemoryStream Probe(First);
    if (!TXMLReader::Class().CanHandle(Probe)) Invariants().Fail("the probe refuses what the writer wrote");
  }
  auto Copy = std::make_unique<TDataStore>();
  TBracketLink CopyLink;
  CopyLink.SetDataSource(Copy.get());
  MustNotFail("reading back what was written", [&] { Read(First, *Copy, true); });
  Invariants().CheckBrackets(CopyLink);
  Invariants().CheckTree(*Copy);
  CopyLink.SetDataSource(nullptr);
  std::vector<uint8_t> Second;
  MustNotFail("writing the copy", [&] { Second = Write(*Copy); });
  if (Second != First)
    Invariants().Fail("the copy writes " + std::to_string(Second.size()) + " bytes that differ from the " +
                      std::to_string(First.size()) + " bytes it was read from");
  return 0;
}
