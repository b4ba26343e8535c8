// Invariants of an object tree after a reader filled it, whether or not the load succeeded: no
// bracket left open, owned items with distinct identities below their list's counter, every
// sub-object owned by its holder. A broken invariant aborts with its description.
#pragma once

#include "UDataCurves.h"
#include "UDataObject.h"
#include "UDataTables.h"
#include "UDataStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

namespace vlx::fuzz {

[[noreturn]] inline void Violation(const char* ATarget, const std::string& AWhat) {
  std::fprintf(stderr, "%s: %s\n", ATarget, AWhat.c_str());
  std::fflush(stderr);
  std::abort();
}

// Counts the -1/-2 bracket messages the root delivers to its observers, whatever the level.
class TBracketLink : public TDataLink {
public:
  int Depth = 0;
  bool EndBeforeBegin = false;
  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override {
    if (ApcID == pcBeginUpdate) ++Depth;
    if (ApcID == pcEndUpdate && --Depth < 0) EndBeforeBegin = true;
    TDataLink::DataChange(AStaticID, ApcID, AListIndex);
  }
};

class TTreeInvariants {
public:
  TTreeInvariants(const char* ATarget, int AMaxDepth) : FTarget(ATarget), FMaxDepth(AMaxDepth) {}

  [[noreturn]] void Fail(const std::string& AWhat) const { Violation(FTarget, AWhat); }

  void CheckBrackets(const TBracketLink& ALink) const {
    if (ALink.EndBeforeBegin) Fail("the root sent a bracket end before its begin");
    if (ALink.Depth != 0) Fail("the root left " + std::to_string(ALink.Depth) + " bracket(s) open");
  }

  void CheckTree(const TDataObject& AObj, int ADepth = 0) const {
    if (ADepth > FMaxDepth) Fail("tree deeper than the reader allows");
    if (AObj.DataUpdating()) Fail("update bracket left open on " + NameOf(AObj));
    if (AObj.Loading()) Fail("load bracket left open on " + NameOf(AObj));
    if (auto* Store = dynamic_cast<const TDataStore*>(&AObj); Store && Store->DataUpdating())
      Fail("the store's update bracket left open");
    if (auto* Curves = dynamic_cast<const TDataCurveZoneList*>(&AObj); Curves && Curves->AverageLocked())
      Fail("average lock left on " + NameOf(AObj));
    for (TDataObject* Child : SubObjects(AObj)) {
      if (!Child) Fail(NameOf(AObj) + ": null sub-object");
      if (Child->Owner() != &AObj) Fail(NameOf(AObj) + ": sub-object " + NameOf(*Child) + " owned elsewhere");
      CheckTree(*Child, ADepth + 1);
    }
    if (auto* List = dynamic_cast<const TDataObjectList*>(&AObj)) {
      CheckList(*List);
      for (int I = 0; I < List->Count(); ++I) CheckTree(*List->GetItem(I), ADepth + 1);
    }
  }

private:
  static std::string NameOf(const TDataObject& AObj) { return AObj.GetClassInfo().Name; }

  // Sub-objects that the class files by itself and so are not among the published children.
  static std::vector<TDataObject*> SubObjects(const TDataObject& AObj) {
    std::vector<TDataObject*> Out = AObj.GetChildrenObjects();
    if (auto* Decl = dynamic_cast<const TDataParamDecl*>(&AObj)) Out.push_back(Decl->DefaultValue());
    if (auto* Value = dynamic_cast<const TDataParamValue*>(&AObj)) Out.push_back(Value->Value());
    return Out;
  }

  void CheckList(const TDataObjectList& AList) const {
    if (AList.Merging()) Fail("merge left open on " + NameOf(AList));
    std::unordered_set<uint32_t> Seen;
    for (int I = 0; I < AList.Count(); ++I) {
      TDataObject* Item = AList.GetItem(I);
      if (!Item) Fail(NameOf(AList) + ": null item " + std::to_string(I));
      if (Item->Owner() != &AList) Fail(NameOf(AList) + ": item " + std::to_string(I) + " is not owned by its list");
      uint32_t ID = Item->UniqueID();
      if (ID == 0) Fail(NameOf(AList) + ": item " + std::to_string(I) + " has identity 0");
      if (!Seen.insert(ID).second) Fail(NameOf(AList) + ": identity " + std::to_string(ID) + " held by two items");
      if (AList.PeekItemUniqueID() <= ID)
        Fail(NameOf(AList) + ": identity counter " + std::to_string(AList.PeekItemUniqueID()) +
             " not above item identity " + std::to_string(ID));
    }
  }

  const char* FTarget;
  int FMaxDepth;
};

}  // namespace vlx::fuzz
