/*
 * Builds the metadata records declared in the header. It splits an enumeration's space-separated
 * XML names, resolves each property's XML, export and short names from its annotations, and links
 * a class record to its base. A class's AllProps copies the base's pointer list and then appends
 * pointers into its own OwnProps. Base properties therefore come first, and those pointers hold
 * only while OwnProps is not resized.
 */
#include "UClassInfo.h"

#include "UErrors.h"

#include <algorithm>
#include <cctype>

namespace vlx {

EnumXmlNamesAttribute::EnumXmlNamesAttribute(std::string_view AXmlNames) {
  // Empty text gives no words at all, rather than one empty word.
  if (AXmlNames.empty()) return;
  size_t Start = 0;
  for (;;) {
    // For "lo hi" the space is found at 2, so "lo" is stored and the search restarts at 3; it then
    // finds no space and stores "hi". "a  b" yields "a", "", "b".
    size_t Space = AXmlNames.find(' ', Start);
    FXmlNames.emplace_back(AXmlNames.substr(Start, Space == std::string_view::npos ? std::string_view::npos
                                                                                      : Space - Start));
    if (Space == std::string_view::npos) break;
    Start = Space + 1;
  }
}

std::string EnumXmlNamesAttribute::XmlNames(int Index) const {
  if (Index < 0 || Index >= Count()) return {};
  return FXmlNames[static_cast<size_t>(Index)];
}

void EnumXmlNamesAttribute::SetXmlNames(int Index, std::string AValue) {
  if (Index < 0 || Index >= Count()) return;
  FXmlNames[static_cast<size_t>(Index)] = std::move(AValue);
}

TEnumInfo::TEnumInfo(std::string AName, std::vector<std::string> ANames, const char* AXmlNames, int AMinOrdinal)
    : Name(std::move(AName)), Names(std::move(ANames)), MinOrdinal(AMinOrdinal) {
  if (AXmlNames) XmlNamesAttr = std::make_unique<EnumXmlNamesAttribute>(AXmlNames);
  // XmlNames starts as a copy of the identifiers, so a type without the attribute uses its
  // identifiers as XML names.
  XmlNames = Names;
  if (XmlNamesAttr) {
    // Only the first min(identifiers, words) entries are replaced: with three identifiers and two
    // words the third keeps its identifier, and surplus words are dropped.
    int N = std::min(static_cast<int>(Names.size()), XmlNamesAttr->Count());
    for (int I = 0; I < N; ++I) XmlNames[static_cast<size_t>(I)] = XmlNamesAttr->XmlNames(I);
  }
}

const char* PropKindName(TPropKind AKind) {
  switch (AKind) {
    case TPropKind::pkByte: return "Byte";
    case TPropKind::pkWord: return "Word";
    case TPropKind::pkInteger: return "Integer";
    case TPropKind::pkCardinal: return "Cardinal";
    case TPropKind::pkBoolean: return "Boolean";
    case TPropKind::pkEnumeration: return "Enumeration";
    case TPropKind::pkDouble: return "Double";
    case TPropKind::pkExtended: return "Extended";
    case TPropKind::pkString: return "AnsiString";
    case TPropKind::pkUTF8String: return "String";
    case TPropKind::pkInt64: return "Int64";
    case TPropKind::pkUInt64: return "UInt64";
    case TPropKind::pkStringList: return "StringList";
    case TPropKind::pkObject: return "Object";
    case TPropKind::pkDateTime: return "DateTime";
    case TPropKind::pkDoubleArray: return "DoubleArray";
    case TPropKind::pkExtendedArray: return "ExtendedArray";
  }
  // Reached only for a value that is none of the listed kinds.
  return "?";
}

std::string GetNameAttribute(const std::vector<TNameAnnotation>& AAnnotations, TNameAttributeKind AKind,
                             std::string_view ADefault) {
  for (const auto& A : AAnnotations)
    if (A.Kind == AKind || AKind == TNameAttributeKind::NameAttribute) return A.Name;
  return std::string(ADefault);
}

TPropInfo MakePropInfo(std::string AName, uint16_t APropertyID, bool APublished) {
  TPropInfo P;
  P.Name = std::move(AName);
  P.PropertyID = APropertyID;
  P.Published = APublished;
  ResolvePropNames(P);
  return P;
}

void ResolvePropNames(TPropInfo& AProp) {
  // Per-byte lower-casing gives the default XML name, e.g. "BoundLeft" becomes "boundleft".
  std::string Lower = AProp.Name;
  std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  AProp.XmlName = GetNameAttribute(AProp.Annotations, TNameAttributeKind::XmlElementAttribute, Lower);
  AProp.ExportName = GetNameAttribute(AProp.Annotations, TNameAttributeKind::ExportNameAttribute, AProp.Name);
  AProp.ShortName = GetNameAttribute(AProp.Annotations, TNameAttributeKind::PropertyShortNameAttribute, "");
}

TClassInfo::TClassInfo(TClassDescription&& ADescription)
    : Name(std::move(ADescription.Name)),
      ClassID(ADescription.ClassID),
      Base(ADescription.Base),
      OwnProps(std::move(ADescription.Props)),
      Annotations(std::move(ADescription.Annotations)),
      FCreate(ADescription.Create) {
  // Copied before this class's own properties are appended, so the base's properties come first.
  if (Base) AllProps = Base->AllProps;
  for (auto& P : OwnProps) {
    P.DeclaringClass = this;
    AllProps.push_back(&P);
  }
}

TDataObject* TClassInfo::Create(TDataObject* AOwner) const {
  // A record without a creator, such as one built with Abstract, fails this assertion.
  VLX_ASSERT(FCreate != nullptr, "data\\UClassInfo");
  return FCreate(AOwner);
}

bool TClassInfo::InheritsFrom(const TClassInfo& AOther) const {
  // The walk starts at this class itself, so every class inherits from itself.
  for (const TClassInfo* C = this; C; C = C->Base)
    if (C == &AOther) return true;
  return false;
}

}  // namespace vlx
