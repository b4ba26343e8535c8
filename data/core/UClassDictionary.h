// The registry of persisted classes: class identifier <-> class.
#pragma once

#include "UClassInfo.h"
#include "UErrors.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vlx {

class EClassDictionary : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SClassDictNilRegistration = "Nil pointer not allowed for registration in %s";
inline constexpr const char* SClassDictDuplicateID = "Classes %s and %s has duplicate ID (%d)";
inline constexpr const char* SClassDictNoIdentifier = "Class %s has no identifier and cannot be registered in %s";
inline constexpr const char* SClassDictNameNotFound = "ID for class '%s' not found in class dictionary";
inline constexpr const char* SClassDictTableMismatch =
    "Class %s with ID %d disagrees with the class identifier table (%s has ID %d)";

class TClassDictionary {
public:
  // A registry seeded with the reserved entry 10000 -> no class.
  TClassDictionary();

  // The process-wide registry, created on first use.
  static TClassDictionary& Instance();

  // Registers in array order; a failing entry raises and leaves the earlier ones registered.
  void RegisterClasses(std::initializer_list<const TClassInfo*> AClasses);
  // Raises EClassDictionary for a null class, one without identifier, one whose name or identifier
  // the class identifier table (UClassIDs.h) pairs otherwise, or an identifier already registered.
  void RegisterClass(const TClassInfo* AClass);

  // None for an unknown identifier or for 10000.
  const TClassInfo* GetClassReferenceByID(uint16_t AID) const;
  std::string GetClassNameByID(uint16_t AID) const;
  // Exact, case-sensitive name; raises EClassDictionary when the class is not registered.
  const TClassInfo& GetClassReferenceByName(std::string_view AClassName) const;
  uint16_t GetIDByClassName(std::string_view AClassName) const;
  // Whether this very class is registered (under its own identifier).
  bool IsRegistered(const TClassInfo& AClass) const;

  // Every registered class in identifier order.
  std::vector<const TClassInfo*> Classes() const;

private:
  std::unordered_map<uint16_t, const TClassInfo*> FByID;
  // Looked up by a string_view as it is, without making a string of it first.
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view AName) const { return std::hash<std::string_view>{}(AName); }
  };
  std::unordered_map<std::string, const TClassInfo*, TNameHash, std::equal_to<>> FByName;
};

// Registers every class of the data layer, in the system's fixed order. Every program and test main
// calls it once at start-up (a second call does nothing).
void RegisterDataClasses();

}  // namespace vlx
