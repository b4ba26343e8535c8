// Fuzz target of the export filter definitions (.vxf, read by TVxfXMLReader without type checks): any
// bytes read into a filter. After every input:
//  - only the system's own errors come out, never an assertion or a foreign one;
//  - the filter and its parts keep the tree invariants, and a reader's failure leaves them sound;
//  - what loaded reads again from the same bytes into a fresh filter with the same values.
#include "TreeInvariants.h"
#include "UClassDictionary.h"
#include "UDataExportFilter.h"
#include "UStreams.h"
#include "UVlxExportReadWrite.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vlx;

// Every value a filter holds, as one text for comparing.
std::string Values(const TDataExportFilter& F) {
  std::string Out = F.Name() + '\n' + F.Description() + '\n' + F.OutExt() + '\n' + F.OutExtInfo() + '\n';
  for (const std::string& L : F.Dialogs()->Frames()->Lines()) Out += "frame " + L + '\n';
  for (const std::string& L : F.XSLTrans()->Files()->Lines()) Out += "sheet " + L + '\n';
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace vlx;
  RegisterDataClasses();
  const vlx::fuzz::TTreeInvariants Invariants("vxffiler", 16);
  const std::vector<uint8_t> Bytes(AData, AData + ASize);
  auto Read = [&](vlx::TDataExportFilter& AFilter) {
    try {
      TMemoryStream S(Bytes);
      TVxfXMLReader R(&S);
      R.ReadRoot(&AFilter, false);
      return true;
    } catch (const EAssertionFailed& E) {
      Invariants.Fail(std::string("internal assertion while reading: ") + E.what());
    } catch (const EVelorixError&) {
      return false;
    } catch (const std::exception& E) {
      Invariants.Fail(std::string("foreign exception while reading: ") + E.what());
    } catch (...) {
      Invariants.Fail("non-standard exception while reading");
    }
  };
  vlx::TDataExportFilter First;
  const bool Loaded = Read(First);
  Invariants.CheckTree(First);
  if (!Loaded) return 0;
  vlx::TDataExportFilter Second;
  if (!Read(Second)) Invariants.Fail("the same bytes failed on a second reading");
  if (Values(Second) != Values(First)) Invariants.Fail("a second reading of the same bytes gave other values");
  return 0;
}
