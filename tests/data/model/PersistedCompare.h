// Compares two objects property by property as the class metadata lists what is persisted, so that
// a property added to a class is compared without touching the tests.
#pragma once

#include "UDataObject.h"

#include <string>
#include <variant>
#include <vector>

namespace vlx::test {

namespace detail {

inline bool Compared(const TPropInfo& AProp, bool AWithIdentity) {
  return AProp.Persisted() && !AProp.Indexed && AProp.Getter && (AWithIdentity || AProp.Name != "UniqueID");
}

}  // namespace detail

// The names of the persisted properties of AObj's class (the identity only when asked), in
// property order.
inline std::vector<std::string> PersistedNames(const TDataObject& AObj, bool AWithIdentity = false) {
  std::vector<std::string> Out;
  for (const TPropInfo* P : AObj.GetClassInfo().AllProps)
    if (detail::Compared(*P, AWithIdentity)) Out.push_back(P->Name);
  return Out;
}

// The names of the persisted properties in which A and B differ, in property order. An object
// property differs when the objects are of different classes or differ in a persisted property of
// their own; a string list by its text. {"class"} when A and B are of different classes.
inline std::vector<std::string> PersistedDifferences(const TDataObject& A, const TDataObject& B,
                                                     bool AWithIdentity = false) {
  if (&A.GetClassInfo() != &B.GetClassInfo()) return {"class"};
  std::vector<std::string> Out;
  for (const TPropInfo* P : A.GetClassInfo().AllProps) {
    if (!detail::Compared(*P, AWithIdentity)) continue;
    TPropValue VA = P->Getter(A);
    TPropValue VB = P->Getter(B);
    bool Same;
    if (P->Kind == TPropKind::pkObject) {
      auto* OA = std::get<TDataObject*>(VA);
      auto* OB = std::get<TDataObject*>(VB);
      Same = OA == OB || (OA && OB && PersistedDifferences(*OA, *OB, true).empty());
    } else if (P->Kind == TPropKind::pkStringList) {
      auto* LA = std::get<TStringList*>(VA);
      auto* LB = std::get<TStringList*>(VB);
      Same = LA == LB || (LA && LB && LA->Text() == LB->Text());
    } else {
      Same = VA == VB;
    }
    if (!Same) Out.push_back(P->Name);
  }
  return Out;
}

}  // namespace vlx::test
