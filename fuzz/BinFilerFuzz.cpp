// Fuzz target of the binary reader. The first byte picks the root (and whether the CRC is checked),
// the rest is the stream. After every input, whether it loaded or not:
//  - only the system's own errors come out of the reader; an assertion error is a finding too, as
//    is anything else (std::bad_alloc, std::out_of_range, a crash);
//  - no object of the tree is left inside an update, load or merge bracket (nor the store's own
//    bracket, nor a curve list's average lock), and an observer of the root has seen as many
//    bracket ends as begins;
//  - every list's items are owned by it, carry distinct non-zero identities, and the list's
//    identity counter is above all of them; every sub-object is owned by its holder.
// A connected value list holds one value per declaration, of its declaration's identity and type,
// loaded or not. After a good load, also:
//  - the tree writes, reads back into a new root with the CRC checked, and writes the same bytes.
#include "BinFilerRoots.h"
#include "TreeInvariants.h"
#include "UBINFiler.h"
#include "UStreams.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

using namespace vlx;
using namespace vlx::fuzz;

namespace {

const TTreeInvariants Invariants("binfiler", 4 * BinMaxNesting);

[[noreturn]] void Violation(const std::string& AWhat) { Invariants.Fail(AWhat); }

// A connected value list follows its declarations: one value each, in order, of the same identity
// and type.
void CheckConnectedValues(const TDataParamValueList& AValues) {
  const TDataParamDeclList* Decls = AValues.DataSource();
  if (!Decls) Violation("value list lost its declarations");
  if (AValues.Count() != Decls->Count())
    Violation(std::to_string(AValues.Count()) + " values for " + std::to_string(Decls->Count()) + " declarations");
  for (int I = 0; I < Decls->Count(); ++I) {
    TDataParamValue* Value = AValues.Items(I);
    TDataParamDecl* Decl = Decls->Items(I);
    if (Value->DataSource() != Decl || Value->UniqueID() != Decl->UniqueID())
      Violation("value " + std::to_string(I) + " does not belong to declaration " + std::to_string(I));
    if (Value->Value()->GetValueType() != Decl->ValueType())
      Violation("value " + std::to_string(I) + " is not of its declaration's type");
  }
}

std::vector<uint8_t> Write(TDataObject& ARoot) {
  TMemoryStream S;
  TBINWriter W(&S);
  W.WriteRoot(&ARoot);
  return S.Bytes();
}

void Read(const std::vector<uint8_t>& ABytes, TDataObject& ARoot, bool AIgnoreCRC) {
  TMemoryStream S(ABytes);
  TBINReader R(&S);
  R.ReadRoot(&ARoot, AIgnoreCRC);
}

// Runs AStep; any exception is a violation named by AWhat.
template <typename F>
void MustNotFail(const char* AWhat, F&& AStep) {
  try {
    AStep();
  } catch (const std::exception& E) {
    Violation(std::string(AWhat) + " failed: " + E.what());
  } catch (...) {
    Violation(std::string(AWhat) + " failed with a foreign exception");
  }
}

// Every invariant that holds whether or not the load succeeded.
void CheckLoaded(TFuzzRoot& ARoot, const TBracketLink& ALink) {
  Invariants.CheckBrackets(ALink);
  Invariants.CheckTree(*ARoot.Object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  RegisterDataClasses();
  if (ASize < 1) return 0;
  const TRootKind Kind = RootKindOf(AData[0]);
  const bool IgnoreCRC = (AData[0] & CheckCrcFlag) == 0;
  const std::vector<uint8_t> Bytes(AData + 1, AData + ASize);

  TFuzzRoot Root = MakeRoot(Kind);
  bool Loaded = false;
  {
    TBracketLink Link;
    Link.SetDataSource(Root.Object.get());
    try {
      Read(Bytes, *Root.Object, IgnoreCRC);
      Loaded = true;
    } catch (const EAssertionFailed& E) {
      Violation(std::string("internal assertion while reading: ") + E.what());
    } catch (const EVelorixError&) {
      // The reader's own refusal: the tree must still be sound.
    } catch (const std::exception& E) {
      Violation(std::string("foreign exception while reading: ") + E.what());
    } catch (...) {
      Violation("non-standard exception while reading");
    }
    CheckLoaded(Root, Link);
  }
  // Also after a failed load: the values read so far are matched to the declarations again.
  if (Kind == TRootKind::rkConnectedValues) CheckConnectedValues(static_cast<TDataParamValueList&>(*Root.Object));
  if (!Loaded) return 0;

  std::vector<uint8_t> First;
  MustNotFail("writing the loaded tree", [&] { First = Write(*Root.Object); });
  TFuzzRoot Copy = MakeRoot(Kind);
  TBracketLink CopyLink;
  CopyLink.SetDataSource(Copy.Object.get());
  MustNotFail("reading back what was written", [&] { Read(First, *Copy.Object, false); });
  CheckLoaded(Copy, CopyLink);
  CopyLink.SetDataSource(nullptr);
  if (Kind == TRootKind::rkConnectedValues) CheckConnectedValues(static_cast<TDataParamValueList&>(*Copy.Object));
  std::vector<uint8_t> Second;
  MustNotFail("writing the copy", [&] { Second = Write(*Copy.Object); });
  if (Second != First)
    Violation("the copy writes " + std::to_string(Second.size()) + " bytes that differ from the " +
              std::to_string(First.size()) + " bytes it was read from");
  return 0;
}
