/*
 * Keeps the process-wide registry of class metadata in two maps, one by identifier and one by
 * name, filled only through RegisterClass. Registration checks each record against the format's
 * identifier table and against the identifiers already present. It writes both maps only after
 * every check passes, so a raise leaves the registry unchanged. A lookup by identifier gives null
 * for anything unknown, while a lookup by name raises EClassDictionary.
 */
#include "UClassDictionary.h"

#include "UClassIDs.h"
#include "UFormat.h"

#include <algorithm>

namespace vlx {

static constexpr const char* ClassDictionaryName = "TClassDictionary";

// The NoClassID entry maps to null, and Classes leaves it out through its null check.
TClassDictionary::TClassDictionary() { FByID.emplace(NoClassID, nullptr); }

TClassDictionary& TClassDictionary::Instance() {
  // A function-local static, built on the first call and shared by every later one.
  static TClassDictionary Dictionary;
  return Dictionary;
}

void TClassDictionary::RegisterClasses(std::initializer_list<const TClassInfo*> AClasses) {
  for (const TClassInfo* C : AClasses) RegisterClass(C);
}

void TClassDictionary::RegisterClass(const TClassInfo* AClass) {
  if (!AClass) throw EClassDictionary(Format(SClassDictNilRegistration, ClassDictionaryName));
  if (AClass->ClassID == NoClassID)
    throw EClassDictionary(Format(SClassDictNoIdentifier, AClass->Name, ClassDictionaryName));
  // A number the format gives another class, or a class of the format under another number, would
  // write documents that no other build reads as they were meant.
  for (const TClassIDEntry& E : ClassIDTable)
    if ((E.ClassName == AClass->Name) != (E.ID == AClass->ClassID))
      throw EClassDictionary(Format(SClassDictTableMismatch, AClass->Name, AClass->ClassID, E.ClassName, E.ID));
  // Reached only when every table entry agrees: a class "TDataZone" under 10004 passes, but under
  // 10005 it fails on the entry {10004, "TDataZone"}.
  auto It = FByID.find(AClass->ClassID);
  if (It != FByID.end())
    throw EClassDictionary(Format(SClassDictDuplicateID, AClass->Name, It->second->Name, AClass->ClassID));
  FByID.emplace(AClass->ClassID, AClass);
  FByName.emplace(AClass->Name, AClass);
}

const TClassInfo* TClassDictionary::GetClassReferenceByID(uint16_t AID) const {
  auto It = FByID.find(AID);
  return It == FByID.end() ? nullptr : It->second;
}

std::string TClassDictionary::GetClassNameByID(uint16_t AID) const {
  const TClassInfo* C = GetClassReferenceByID(AID);
  return C ? C->Name : std::string();
}

const TClassInfo& TClassDictionary::GetClassReferenceByName(std::string_view AClassName) const {
  auto It = FByName.find(AClassName);
  // The transparent hash lets the string_view be looked up directly, and the match is exact, so
  // case matters.
  if (It == FByName.end()) throw EClassDictionary(Format(SClassDictNameNotFound, AClassName));
  return *It->second;
}

uint16_t TClassDictionary::GetIDByClassName(std::string_view AClassName) const {
  return GetClassReferenceByName(AClassName).ClassID;
}

bool TClassDictionary::IsRegistered(const TClassInfo& AClass) const {
  // Compares addresses, so a different record that happens to carry the same identifier gives
  // false.
  return GetClassReferenceByID(AClass.ClassID) == &AClass;
}

std::vector<const TClassInfo*> TClassDictionary::Classes() const {
  std::vector<const TClassInfo*> Out;
  for (const auto& [ID, C] : FByID)
    if (C) Out.push_back(C);
  // The identifier map keeps no order, so the result is sorted by identifier.
  std::sort(Out.begin(), Out.end(), [](const TClassInfo* A, const TClassInfo* B) { return A->ClassID < B->ClassID; });
  return Out;
}

}  // namespace vlx
