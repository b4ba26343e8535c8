/*
 * Reads property and class metadata: thin accessors copy single fields out, BuildIDInfo assembles
 * the per-property record handed to filers, and FindPersistedProp resolves a property name to a
 * persisted property.
 */
#include "URttiUtils.h"

#include "UClassDictionary.h"

#include <strings.h>

namespace vlx {

uint16_t GetPropertyID(const TPropInfo& AProp) { return AProp.PropertyID; }
std::string GetXmlName(const TPropInfo& AProp) { return AProp.XmlName; }
std::string GetExportName(const TPropInfo& AProp) { return AProp.ExportName; }
std::string GetPropertyShortName(const TPropInfo& AProp) { return AProp.ShortName; }

std::string GetAlgorithmName(const TClassInfo& AClass) {
  return GetNameAttribute(AClass.Annotations, TNameAttributeKind::AlgorithmNameAttribute, "");
}

std::string GetAlgorithmShortName(const TClassInfo& AClass) {
  return GetNameAttribute(AClass.Annotations, TNameAttributeKind::AlgorithmShortNameAttribute, "");
}

std::vector<std::string> GetEnumNames(const TEnumInfo& AEnum) { return AEnum.Names; }
std::vector<std::string> GetEnumXmlNames(const TEnumInfo& AEnum) { return AEnum.XmlNames; }

bool BuildIDInfo(const TPropInfo& AProp, TIDInfo& AInfo) {
  AInfo = TIDInfo{};
  AInfo.Name = AProp.Name;
  AInfo.PropertyID = AProp.PropertyID;
  AInfo.TagName = AProp.XmlName;
  AInfo.ExportName = AProp.ExportName;
  // Name, identifier and tag names are filled even for an unpersisted property; StatID, Enums and
  // ObjectClass then stay at their defaults.
  if (AProp.PropertyID == 0) return false;
  // An explicit override wins; otherwise the declaring class's identifier, but only once that
  // class is registered, else NoClassID.
  if (AProp.StatIDOverride != 0) AInfo.StatID = AProp.StatIDOverride;
  else if (AProp.DeclaringClass && TClassDictionary::Instance().IsRegistered(*AProp.DeclaringClass))
    AInfo.StatID = AProp.DeclaringClass->ClassID;
  else AInfo.StatID = NoClassID;
  if (AProp.EnumType) AInfo.Enums = AProp.EnumType->XmlNames;
  AInfo.ObjectClass = AProp.ObjectClass();
  return true;
}

const TPropInfo* FindPersistedProp(const TClassInfo& AClass, std::string_view APropName) {
  // The outer loop makes a plain match beat an indexed one of the same name whatever their order
  // in AllProps; the length check comes first so strncasecmp cannot accept a mere prefix.
  for (bool Indexed : {false, true})
    for (const TPropInfo* P : AClass.AllProps)
      if (P->Indexed == Indexed && P->PropertyID != 0 && P->Name.size() == APropName.size() &&
          strncasecmp(P->Name.c_str(), APropName.data(), APropName.size()) == 0)
        return P;
  return nullptr;
}

}  // namespace vlx
