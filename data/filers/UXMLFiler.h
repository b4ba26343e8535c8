// The XML encoding of an object tree: one element per value, named by the property's XML name, with
// its type as the attributes "type" and "typeid" and the value as its text. Nested objects and list
// items are elements carrying their class name and identifier, with the object's values inside.
// The document element carries type="TDataStore" typeid="10001" whatever the root's class.
#pragma once


#include "UDataFiler.h"
#include "UXmlUtils.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>

namespace vlx {

class ESAXErrorException : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SXmlNoRootElement = "Error: the XML document has no \"%s\" element";
inline constexpr const char* SXmlBadInteger = "Error: '%s' is not a valid integer value (element \"%s\")";
inline constexpr const char* SXmlBadFloat = "Error: '%s' is not a valid floating point value (element \"%s\")";
inline constexpr const char* SXmlBadDateTime = "Error: '%s' is not a valid date and time (element \"%s\")";
inline constexpr const char* SXmlTextNotStorable =
    "Property %s cannot be stored in XML: its text is not valid UTF-8 or holds a character XML does not allow";
inline constexpr const char* SXmlTextTooLong = "Property %s cannot be stored in XML: its text is longer than %d bytes";
inline constexpr const char* SXmlDateTimeNotStorable = "Property %s cannot be stored in XML: %s is not a date and time";
inline constexpr const char* SXmlNotAName = "Property %s cannot be stored in XML: \"%s\" is not an element name";
inline constexpr const char* SXmlNoClassID = "Objects of class %s cannot be stored: the class has no identifier";
inline constexpr const char* SXmlWriteTooDeep =
    "Object of class %s cannot be stored: objects nested deeper than %d levels";
inline constexpr const char* SXmlNestedTooDeep = "Error: XML objects nested deeper than %d levels";

// The document element's fixed attributes: the document root's class name and identifier.
inline constexpr const char* XmlRootTypeName = "TDataStore";
inline constexpr int32_t XmlRootTypeID = 10001;
// Deepest nesting of objects below the root, for writing and reading alike; within the element
// depth the parser accepts.
inline constexpr int XmlMaxNesting = 250;
// The longest text one element may carry and still be read back by the parser.
inline constexpr int XmlMaxTextLength = 10000000;
// The largest XML document the reader parses (the parser takes sizes as int): a larger one is not
// written, since it could never be opened again.
inline constexpr int64_t XmlMaxDocumentSize = std::numeric_limits<int>::max();
inline constexpr const char* SXmlDocumentTooLarge =
    "XML document of %s bytes cannot be stored: it could not be read back (at most %s bytes)";

// The type table: the name and identifier of every kind of value. Several kinds share an
// identifier; a validating reader compares identifiers only.
struct TXmlTypeRow {
  const char* Name;
  int32_t ID;
};
enum TXmlType : uint8_t {
  xtNone, xtDateTime, xtByte, xtInteger, xtLongInt, xtCardinal, xtBoolean, xtDouble, xtExtended, xtFloat,
  xtString, xtEnumeration, xtInt64, xtUInt64
};
inline constexpr TXmlTypeRow XmlTypes[] = {
    {"", 0},           {"datetime", 30}, {"byte", 1},    {"integer", 4},      {"longint", 4},
    {"cardinal", 31},  {"boolean", 32},  {"double", 8},  {"extended", 10},    {"float", 10},
    {"string", 20},    {"enumeration", 33}, {"int64", 8}, {"uint64", 8},
};
static_assert(std::size(XmlTypes) == xtUInt64 + 1);

// Number texts with at most ADigits significant digits (15 for doubles, 14 for extended values and
// array elements): "." as decimal point, "1.5E-5" / "1E20" when the general format calls for an
// exponent, "NAN", "INF", "-INF". Every text reads back.
std::string XmlFloatText(double AValue, int ADigits);
std::string XmlFloatText(long double AValue, int ADigits);

class TXMLWriter : public TDataWriter {
public:
  explicit TXMLWriter(TStream* AStream) : TDataWriter(AStream) {}

  static const TFilerInfo& ClassFilerInfo();
  static const TDataWriterClass& Class();
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }

  // Builds the document in memory and saves it at the stream's position only when the whole tree
  // was written (the stream is cut after it); returns the bytes appended. Every value operation
  // returns 0: XML keeps no sizes.
  int32_t WriteRoot(TDataObject* ARoot) override;
  // A document above this size fails with EDataReadWrite, nothing of it written (tests lower it).
  int64_t MaxDocumentSize() const { return FMaxDocumentSize; }
  void SetMaxDocumentSize(int64_t AValue) { FMaxDocumentSize = AValue; }
  int32_t WriteString(const TIDInfo& AIDInfo, const TAnsiString& AItem, bool ADoWrite) override;
  int32_t WriteUTF8String(const TIDInfo& AIDInfo, std::string_view AItem, bool ADoWrite) override;
  int32_t WriteByte(const TIDInfo& AIDInfo, uint8_t AItem, bool ADoWrite) override;
  int32_t WriteCardinal(const TIDInfo& AIDInfo, uint32_t AItem, bool ADoWrite) override;
  int32_t WriteInteger(const TIDInfo& AIDInfo, int32_t AItem, bool ADoWrite) override;
  int32_t WriteInt64(const TIDInfo& AIDInfo, int64_t AItem, bool ADoWrite) override;
  int32_t WriteUInt64(const TIDInfo& AIDInfo, uint64_t AItem, bool ADoWrite) override;
  int32_t WriteBoolean(const TIDInfo& AIDInfo, bool AItem, bool ADoWrite) override;
  int32_t WriteDouble(const TIDInfo& AIDInfo, double AItem, bool ADoWrite) override;
  // ISO 8601 to the second; a value outside the years 1..9999 raises EDataReadWrite.
  int32_t WriteDateTime(const TIDInfo& AIDInfo, double AItem, bool ADoWrite) override;
  int32_t WriteExtended(const TIDInfo& AIDInfo, TExtended AItem, bool ADoWrite) override;
  int32_t WriteDoubleArray(const TIDInfo& AIDInfo, std::span<const double> AItem, bool ADoWrite) override;
  int32_t WriteExtendedArray(const TIDInfo& AIDInfo, std::span<const TExtended> AItem, bool ADoWrite) override;
  // The value's XML name; its ordinal when the names do not reach it; nothing when there are none.
  int32_t WriteEnumeration(const TIDInfo& AIDInfo, int AItem, int AMinValue, bool ADoWrite) override;
  int32_t WriteStringList(const TIDInfo& AIDInfo, const TStringList* AItem, bool ADoWrite, bool ACountSize) override;
  int32_t WriteObject(const TIDInfo& AIDInfo, TDataObject* AItem, bool ADoWrite, bool ACountSize) override;
  int32_t WriteList(const TIDInfo& AIDInfo, TDataObject* AItem, bool ADoWrite, bool ACountSize) override;

protected:
  // One value element under FNode: type (when the row has a name), typeid (when not 0), text.
  // Raises EDataReadWrite naming the property when the text cannot be stored in XML.
  xmlNode* AddElement(const TIDInfo& AIDInfo, TXmlType AType, std::string_view AText);
  xmlNode* NewElement(const TIDInfo& AIDInfo);

  TXmlDocument FDoc;
  xmlNode* FNode = nullptr;
  int FDepth = 0;
  int64_t FMaxDocumentSize = XmlMaxDocumentSize;
};

class TXMLReader : public TDataReader {
public:
  explicit TXMLReader(TStream* AStream) : TDataReader(AStream) {}

  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class();
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
  // Whether the stream, from its position, is well-formed XML whose first element is named
  // ARootSignature or carries typeid="10001". Never fails.
  static bool CanHandleAs(TStream& AStream, const std::string& ARootSignature);

  // When set (the default), a value is read only if its typeid is the one of the expected type.
  bool TypeValidate() const { return FTypeValidate; }
  void SetTypeValidate(bool AValue) { FTypeValidate = AValue; }

  // Parses the stream from its position (EXmlUtilsError when it is not XML); EDataReadWrite, with
  // the root untouched, when the document element is not named after the root signature. A number,
  // integer or date-time text that does not convert raises EDataReadWrite; what was read stays.
  void ReadRoot(TDataObject* ARoot, bool AIgnoreCRC) override;
  bool ReadString(const TIDInfo& AIDInfo, TAnsiString& AItem) override;
  bool ReadUTF8String(const TIDInfo& AIDInfo, std::string& AItem) override;
  bool ReadByte(const TIDInfo& AIDInfo, uint8_t& AItem) override;
  bool ReadCardinal(const TIDInfo& AIDInfo, uint32_t& AItem) override;
  bool ReadInteger(const TIDInfo& AIDInfo, int32_t& AItem) override;
  bool ReadInt64(const TIDInfo& AIDInfo, int64_t& AItem) override;
  bool ReadUInt64(const TIDInfo& AIDInfo, uint64_t& AItem) override;
  bool ReadBoolean(const TIDInfo& AIDInfo, bool& AItem) override;
  bool ReadDouble(const TIDInfo& AIDInfo, double& AItem) override;
  bool ReadDateTime(const TIDInfo& AIDInfo, double& AItem) override;
  bool ReadExtended(const TIDInfo& AIDInfo, TExtended& AItem) override;
  bool ReadDoubleArray(const TIDInfo& AIDInfo, std::span<double> AItem, int32_t& ACount) override;
  bool ReadExtendedArray(const TIDInfo& AIDInfo, std::span<TExtended> AItem, int32_t& ACount) override;
  bool ReadEnumeration(const TIDInfo& AIDInfo, int& AItem, int AMinValue, int AMaxValue) override;
  bool ReadAndCreateObject(const TIDInfo& AIDInfo, std::unique_ptr<TDataObject>& AItem) override;
  bool ReadObject(const TIDInfo& AIDInfo, TDataObject* AItem) override;
  bool ReadStringList(const TIDInfo& AIDInfo, TStringList* AItem) override;
  bool ReadList(const TIDInfo& AIDInfo, TDataObject* AItem) override;

protected:
  // The first child element of FNode named ATagName whose typeid is one of the accepted ones (any
  // when not validating); null when there is none or the first one is of another type.
  xmlNode* FindValue(const TIDInfo& AIDInfo, std::initializer_list<int32_t> AAccepted) const;
  bool Accepts(const xmlNode* AElement, std::initializer_list<int32_t> AAccepted) const;
  // Reads one object element into AItem, or creates an object of its class (ADeclared or derived).
  bool ReadObjectElement(xmlNode* AElement, TDataObject* AItem, const TClassInfo* ADeclared,
                         std::unique_ptr<TDataObject>* ACreated);
  template <typename T>
  bool ReadIntegral(const TIDInfo& AIDInfo, TXmlType AType, T& AItem);

  TXmlDocument FDoc;
  xmlNode* FNode = nullptr;
  bool FTypeValidate = true;
  int FDepth = 0;
};

// Reports the first element of an XML document without building a tree: its qualified name and
// its "typeid" attribute (10000 when that is not a number, 0 when there is none). Any error or
// warning of the parser raises ESAXErrorException.
class TDataSimpleSAXReader {
public:
  void Parse(TStream& AStream);
  void Parse(const std::string& AFileName);
  const std::string& RootElement() const { return FRootElement; }
  int32_t RootTypeId() const { return FRootTypeID; }

private:
  friend struct TSAXHandlers;
  std::string FRootElement;
  int32_t FRootTypeID = 0;
};

// Descriptors for a filer class C that derives from the XML pair and changes only ClassFilerInfo.
template <typename C>
const TDataWriterClass& MakeXmlWriterClass() {
  static const TDataWriterClass Class{&C::ClassFilerInfo,
                                      [](TStream* S) -> std::unique_ptr<TDataWriter> { return std::make_unique<C>(S); }};
  return Class;
}

template <typename C>
const TDataReaderClass& MakeXmlReaderClass() {
  static const TDataReaderClass Class{
      &C::ClassFilerInfo, [](TStream* S) -> std::unique_ptr<TDataReader> { return std::make_unique<C>(S); },
      [](TStream& S) { return TXMLReader::CanHandleAs(S, C::ClassFilerInfo().RootSignature); }};
  return Class;
}

}  // namespace vlx
