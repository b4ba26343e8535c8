// Lookups over the class metadata and the description of one persisted property handed to filers.
#pragma once

#include "UClassInfo.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vlx {

// The description of one persisted property. Names point into the class metadata, which lives as
// long as the process.
struct TIDInfo {
  std::string_view Name;
  std::string_view TagName;     // XML element name
  std::string_view ExportName;
  uint16_t StatID = NoClassID;  // identifier of the declaring class; 10000 if it is not registered
  uint16_t PropertyID = 0;
  std::span<const std::string> Enums;  // XML names of an enumeration's values, in ordinal order
  const TClassInfo* ObjectClass = nullptr;  // declared class of an object property or list item
};

uint16_t GetPropertyID(const TPropInfo& AProp);
std::string GetXmlName(const TPropInfo& AProp);
std::string GetExportName(const TPropInfo& AProp);
std::string GetPropertyShortName(const TPropInfo& AProp);
std::string GetAlgorithmName(const TClassInfo& AClass);
std::string GetAlgorithmShortName(const TClassInfo& AClass);
std::vector<std::string> GetEnumNames(const TEnumInfo& AEnum);
std::vector<std::string> GetEnumXmlNames(const TEnumInfo& AEnum);

// Fills AInfo for one property; answers whether the property is persisted (identifier not 0).
bool BuildIDInfo(const TPropInfo& AProp, TIDInfo& AInfo);

// Looks a property up by name, case-insensitively: plain properties first (base class first), then
// indexed ones; a match without a property identifier is passed over.
const TPropInfo* FindPersistedProp(const TClassInfo& AClass, std::string_view APropName);

}  // namespace vlx
