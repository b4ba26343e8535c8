/*
 * Reads and writes the document tree as XML through libxml2. The writer builds a DOM in two
 * WriteData passes, the first with false as its first flag, the second with true under the root
 * element, and then saves the DOM to the stream. Each value becomes a child element named by its
 * tag and typed by "type" and "typeid" attributes. The reader loads the DOM, checks the root name,
 * and answers each Read call from the child elements of the current node FNode, with FDepth
 * bounding object nesting on both sides. TDataSimpleSAXReader parses the whole stream for
 * well-formedness but records only the root element's name and typeid, which CanHandleAs uses to
 * recognise a document.
 */
#include "UXMLFiler.h"

#include "UClassDictionary.h"
#include "UCodePages.h"
#include "UDataObject.h"
#include "UDateTimeText.h"
#include "UFormat.h"
#include "UNumberFormat.h"

#include <libxml/parser.h>
#include <libxml/entities.h>
#include <libxml/parserInternals.h>

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <limits>
#include <type_traits>

namespace vlx {

namespace {

// Filled in with the line, column and message of the first failure at the end of Parse.
constexpr const char* SSAXError = "Error at line %d, column %d: %s";

// Only the four XML whitespace characters are trimmed; any other character, a non-breaking space
// for instance, stays in the text.
std::string_view TrimXmlBlanks(std::string_view AText) {
  auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
  while (!AText.empty() && Blank(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && Blank(AText.back())) AText.remove_suffix(1);
  return AText;
}

// Writes a float in general notation with ADigits significant digits. Non-finite values are
// spelled NAN, INF and -INF, and zero of either sign is written as "0".
template <typename T>
std::string FloatText(T AValue, int ADigits) {
  if (std::isnan(AValue)) return "NAN";
  if (std::isinf(AValue)) return AValue < 0 ? "-INF" : "INF";
  if (AValue == 0) return "0";  // also -0
  char Buf[80];
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, AValue, std::chars_format::general, ADigits);
  std::string_view Text(Buf, static_cast<size_t>(Res.ptr - Buf));
  // Next to the largest value, rounding up goes past it and the text would not read back: the last
  // digit is taken one down instead.
  T Back{};
  // Text is a view of Buf, so lowering the digit in Buf changes Text too. For the largest double
  // at 15 digits, "1.79769313486232e+308" reads back as out of range and becomes
  // "1.79769313486231e+308". A '0' digit is left as it is.
  if (std::from_chars(Text.data(), Text.data() + Text.size(), Back).ec == std::errc::result_out_of_range) {
    size_t E = Text.find('e');
    if (E != std::string_view::npos && E > 0 && Buf[E - 1] > '0') --Buf[E - 1];
  }
  // "1.5e-05" as "1.5E-5", "1e+20" as "1E20".
  std::string Out;
  // The exponent keeps its '-' but loses its '+' and leading zeros, with at least one digit left;
  // text without 'e' is copied whole.
  size_t E = Text.find('e');
  Out.append(Text.substr(0, E));
  if (E != std::string_view::npos) {
    std::string_view Exp = Text.substr(E + 1);
    Out += 'E';
    if (!Exp.empty() && (Exp[0] == '+' || Exp[0] == '-')) {
      if (Exp[0] == '-') Out += '-';
      Exp.remove_prefix(1);
    }
    while (Exp.size() > 1 && Exp[0] == '0') Exp.remove_prefix(1);
    Out.append(Exp);
  }
  return Out;
}

// The text after blank trimming, with '.' as the decimal separator, read by one shared
// TNumberFormat.
bool ParseDouble(std::string_view AText, double& AValue) {
  static const TNumberFormat Point('.');
  return Point.TryStrToFloat(TrimXmlBlanks(AText), AValue, nsStored);
}

bool ParseExtended(std::string_view AText, long double& AValue) {
  AText = TrimXmlBlanks(AText);
  double Special = 0;
  // Text ending in N or F of either case, as NAN and INF do, is read by ParseDouble. It counts
  // only if the result is not finite, so a finite value written that way answers false.
  if (!AText.empty() && (AText.back() == 'N' || AText.back() == 'F' || AText.back() == 'n' || AText.back() == 'f')) {
    if (!ParseDouble(AText, Special) || std::isfinite(Special)) return false;
    AValue = Special;
    return true;
  }
  // from_chars takes no leading '+', so one is dropped here; "+-1", "++1" and a lone "+" still
  // answer false.
  if (!AText.empty() && AText[0] == '+') {
    AText.remove_prefix(1);
    if (AText.empty() || AText[0] == '+' || AText[0] == '-') return false;
  }
  long double Value = 0;
  const char* Last = AText.data() + AText.size();
  auto Res = std::from_chars(AText.data(), Last, Value, std::chars_format::general);
  // The empty check is needed because a failed from_chars leaves ptr at the start, which for empty
  // text is also the end. Trailing characters, as in "1.5x", answer false.
  if (AText.empty() || Res.ptr != Last) return false;
  // A negative exponent is taken as underflow: "1e-6000" reads as 0 and "-1e-6000" as -0. "1e6000"
  // answers false.
  if (Res.ec == std::errc::result_out_of_range) {
    // A value too small for the type reads as zero; one too large is an error.
    size_t E = AText.find_first_of("eE");
    if (E == std::string_view::npos || E + 1 >= AText.size() || AText[E + 1] != '-') return false;
    Value = AText[0] == '-' ? -0.0L : 0.0L;
  } else if (Res.ec != std::errc()) {
    return false;
  }
  AValue = Value;
  return true;
}

// Decimal digits only, after trimming and an optional '+'. A value outside T, such as "256" for
// uint8_t or "-1" for an unsigned type, answers false.
template <typename T>
bool ParseInteger(std::string_view AText, T& AValue) {
  AText = TrimXmlBlanks(AText);
  if (!AText.empty() && AText[0] == '+') {
    AText.remove_prefix(1);
    if (AText.empty() || AText[0] == '-') return false;
  }
  T Value{};
  const char* Last = AText.data() + AText.size();
  auto Res = std::from_chars(AText.data(), Last, Value);
  if (AText.empty() || Res.ec != std::errc() || Res.ptr != Last) return false;
  AValue = Value;
  return true;
}

// ASCII-only case folding, so "TRUE" and "true" both match "True" without any locale.
bool SameTextAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t K = 0; K < A.size(); ++K) {
    char X = A[K], Y = B[K];
    if (X >= 'A' && X <= 'Z') X = static_cast<char>(X - 'A' + 'a');
    if (Y >= 'A' && Y <= 'Z') Y = static_cast<char>(Y - 'A' + 'a');
    if (X != Y) return false;
  }
  return true;
}

bool IsElementNamed(const xmlNode* ANode, std::string_view AName) {
  // Elements in any namespace, a default one included, never match, whatever their local name.
  if (ANode->type != XML_ELEMENT_NODE || ANode->ns || !ANode->name) return false;
  return std::string_view(reinterpret_cast<const char*>(ANode->name)) == AName;
}

// The child elements of ANode named AName, in document order (as the XPath step "AName" selects them).
std::vector<xmlNode*> ChildElements(xmlNode* ANode, std::string_view AName) {
  std::vector<xmlNode*> Out;
  if (!ANode) return Out;
  for (xmlNode* C = ANode->children; C; C = C->next)
    if (IsElementNamed(C, AName)) Out.push_back(C);
  return Out;
}

// Only the first match counts, so single-value reads ignore later elements that have the same tag.
xmlNode* FirstChildElement(xmlNode* ANode, std::string_view AName) {
  if (!ANode) return nullptr;
  for (xmlNode* C = ANode->children; C; C = C->next)
    if (IsElementNamed(C, AName)) return C;
  return nullptr;
}

// The element's typeid: 0 when it has none or it is not a number.
int64_t TypeIdOf(const xmlNode* AElement) {
  std::string Text;
  int64_t ID = 0;
  // Text such as "7x", or a number outside int64_t, also gives 0.
  if (!GetAttribute(AElement, "typeid", Text) || !ParseInteger(Text, ID)) return 0;
  return ID;
}

void SetAttribute(xmlNode* AElement, const char* AName, const std::string& AValue) {
  // Any failure of xmlNewProp is reported as out of memory.
  if (!xmlNewProp(AElement, BAD_CAST AName, BAD_CAST AValue.c_str())) throw EXmlUtilsError(SXmlOutOfMemory);
}

// Raises the counter for the life of a scope and lowers it on every exit, exceptions included, so
// FDepth counts the object elements currently open.
struct TDepthScope {
  explicit TDepthScope(int& ADepth) : Depth(ADepth) { ++Depth; }
  ~TDepthScope() { --Depth; }
  int& Depth;
};

// Puts FNode back on exit, so after a nested object is written or read, the caller goes on under
// its own element.
struct TNodeScope {
  explicit TNodeScope(xmlNode*& ANode) : Node(ANode), Saved(ANode) {}
  ~TNodeScope() { Node = Saved; }
  xmlNode*& Node;
  xmlNode* Saved;
};

}  // namespace

std::string XmlFloatText(double AValue, int ADigits) { return FloatText(AValue, ADigits); }
std::string XmlFloatText(long double AValue, int ADigits) { return FloatText(AValue, ADigits); }

// ---- TXMLWriter ----

const TFilerInfo& TXMLWriter::ClassFilerInfo() {
  // The generic pair's root name; each subclass answers its own FilerInfo, whose RootSignature
  // becomes the root element's name.
  static const TFilerInfo Info{"datastore", "XML data file", ".xml", TFileFormatType::fftXML};
  return Info;
}

const TDataWriterClass& TXMLWriter::Class() { return MakeXmlWriterClass<TXMLWriter>(); }

// P marks where this document starts in the stream. The Reset guard drops the DOM and FNode on
// every exit, so no tree outlives the call.
int32_t TXMLWriter::WriteRoot(TDataObject* ARoot) {
  if (!ARoot) return 0;
  TStream& S = Stream();
  const int64_t P = S.Position();
  const std::string& Signature = FilerInfo().RootSignature;
  FDoc = CreateDOMDocument();
  FNode = nullptr;
  FDepth = 0;
  struct TReset {
    TXMLWriter& W;
    ~TReset() {
      W.FNode = nullptr;
      W.FDoc.reset();
    }
  } Reset{*this};

  // FNode is still null here: NewElement cannot attach to a null parent, so any element made in
  // this pass raises an error.
  ARoot->WriteData(*this, false, true);
  // The signature must be a name without a colon, or no root element can be made.
  if (xmlValidateNCName(BAD_CAST Signature.c_str(), 0) != 0)
    throw EDataReadWrite(Format(SXmlNotAName, "(root)", Signature));
  xmlNode* Root = xmlNewDocNode(FDoc.get(), nullptr, BAD_CAST Signature.c_str(), nullptr);
  if (!Root) throw EXmlUtilsError(SXmlOutOfMemory);
  xmlDocSetRootElement(FDoc.get(), Root);
  // The fixed root type name and ID; CanHandleAs accepts a document by this typeid even under
  // another root name.
  SetAttribute(Root, "type", XmlRootTypeName);
  SetAttribute(Root, "typeid", std::to_string(XmlRootTypeID));
  FNode = Root;
  ARoot->WriteData(*this, true, false);
  try {
    SaveDOMDocumentToStream(FDoc.get(), S, nullptr);
    // The size counts only bytes from P; going past FMaxDocumentSize throws, and the handler below
    // cuts the stream back to P.
    const int64_t Size = S.Position() - P;
    if (Size > FMaxDocumentSize)
      throw EDataReadWrite(Format(SXmlDocumentTooLarge, std::to_string(Size), std::to_string(FMaxDocumentSize)));
    // Cutting at the position drops any bytes left beyond the new document when a longer one is
    // overwritten.
    S.SetSize(S.Position());
  } catch (...) {
    // Nothing of a failed save stays.
    try {
      S.SetSize(P);
      S.SetPosition(P);
    } catch (...) {
    }
    throw;
  }
  // Answers the bytes written, clamped to the int32_t range.
  return static_cast<int32_t>(std::min<int64_t>(S.Size() - P, std::numeric_limits<int32_t>::max()));
}

// The tag must be a name without a colon; AIDInfo.Name identifies the value in the error. If
// attaching under FNode fails, the detached node is freed before the throw.
xmlNode* TXMLWriter::NewElement(const TIDInfo& AIDInfo) {
  std::string Name(AIDInfo.TagName);
  if (xmlValidateNCName(BAD_CAST Name.c_str(), 0) != 0)
    throw EDataReadWrite(Format(SXmlNotAName, AIDInfo.Name, Name));
  xmlNode* Element = xmlNewDocNode(FDoc.get(), nullptr, BAD_CAST Name.c_str(), nullptr);
  if (!Element || !xmlAddChild(FNode, Element)) {
    xmlFreeNode(Element);
    throw EXmlUtilsError(SXmlOutOfMemory);
  }
  return Element;
}

xmlNode* TXMLWriter::AddElement(const TIDInfo& AIDInfo, TXmlType AType, std::string_view AText) {
  // The text is checked before any element is made, so a rejected value leaves no empty element
  // behind.
  if (!IsXmlText(AText)) throw EDataReadWrite(Format(SXmlTextNotStorable, AIDInfo.TagName));
  if (AText.size() > static_cast<size_t>(XmlMaxTextLength))
    throw EDataReadWrite(Format(SXmlTextTooLong, AIDInfo.TagName, XmlMaxTextLength));
  xmlNode* Element = NewElement(AIDInfo);
  const TXmlTypeRow& Row = XmlTypes[AType];
  // An empty type name writes no "type" attribute, and ID 0 no "typeid"; TypeIdOf then reads such
  // an element as 0.
  if (*Row.Name) SetAttribute(Element, "type", Row.Name);
  if (Row.ID != 0) SetAttribute(Element, "typeid", std::to_string(Row.ID));
  if (!AText.empty()) {
    // A text node takes the characters as they are: no entity or markup is parsed out of them.
    xmlNode* Text = xmlNewDocTextLen(FDoc.get(), BAD_CAST AText.data(), static_cast<int>(AText.size()));
    if (!Text || !xmlAddChild(Element, Text)) {
      xmlFreeNode(Text);
      throw EXmlUtilsError(SXmlOutOfMemory);
    }
  }
  return Element;
}

int32_t TXMLWriter::WriteString(const TIDInfo& I, const TAnsiString& V, bool D) {
  // The string's bytes are taken as code page 1251 and stored as UTF-8; ReadString converts them
  // back.
  if (D) AddElement(I, xtString, Cp1251ToUtf8(V.Bytes));
  return 0;
}
int32_t TXMLWriter::WriteUTF8String(const TIDInfo& I, std::string_view V, bool D) {
  if (D) AddElement(I, xtString, V);
  return 0;
}
int32_t TXMLWriter::WriteByte(const TIDInfo& I, uint8_t V, bool D) {
  if (D) AddElement(I, xtByte, std::to_string(V));
  return 0;
}
int32_t TXMLWriter::WriteCardinal(const TIDInfo& I, uint32_t V, bool D) {
  if (D) AddElement(I, xtCardinal, std::to_string(V));
  return 0;
}
int32_t TXMLWriter::WriteInteger(const TIDInfo& I, int32_t V, bool D) {
  if (D) AddElement(I, xtInteger, std::to_string(V));
  return 0;
}
int32_t TXMLWriter::WriteInt64(const TIDInfo& I, int64_t V, bool D) {
  if (D) AddElement(I, xtInt64, std::to_string(V));
  return 0;
}
int32_t TXMLWriter::WriteUInt64(const TIDInfo& I, uint64_t V, bool D) {
  if (D) AddElement(I, xtUInt64, std::to_string(V));
  return 0;
}
int32_t TXMLWriter::WriteBoolean(const TIDInfo& I, bool V, bool D) {
  // ReadBoolean reads these back in any letter case.
  if (D) AddElement(I, xtBoolean, V ? "True" : "False");
  return 0;
}
int32_t TXMLWriter::WriteDouble(const TIDInfo& I, double V, bool D) {
  // A single double gets 15 significant digits, while array elements and extended values get 14.
  if (D) AddElement(I, xtDouble, FloatText(V, 15));
  return 0;
}
int32_t TXMLWriter::WriteDateTime(const TIDInfo& I, double V, bool D) {
  if (!D) return 0;
  std::string Text;
  // A value DateTimeToIsoText cannot express throws, and the error shows the number as FloatText
  // writes it.
  if (!DateTimeToIsoText(V, Text)) throw EDataReadWrite(Format(SXmlDateTimeNotStorable, I.TagName, FloatText(V, 15)));
  AddElement(I, xtDateTime, Text);
  return 0;
}
int32_t TXMLWriter::WriteExtended(const TIDInfo& I, TExtended V, bool D) {
  if (D) AddElement(I, xtExtended, FloatText(V, 14));
  return 0;
}
int32_t TXMLWriter::WriteDoubleArray(const TIDInfo& I, std::span<const double> V, bool D) {
  if (D)
    for (double X : V) AddElement(I, xtDouble, FloatText(X, 14));
  return 0;
}
int32_t TXMLWriter::WriteExtendedArray(const TIDInfo& I, std::span<const TExtended> V, bool D) {
  if (D)
    for (TExtended X : V) AddElement(I, xtExtended, FloatText(X, 14));
  return 0;
}

// Writes the name when V - AMinValue indexes Enums, else the number. With Enums {"a","b","c"} and
// AMinValue 1, V 2 gives "b" and V 7 gives "7". No names at all writes nothing.
int32_t TXMLWriter::WriteEnumeration(const TIDInfo& I, int V, int AMinValue, bool D) {
  if (!D || I.Enums.empty()) return 0;
  // Computed in 64 bits so the subtraction cannot overflow for extreme int values.
  const int64_t Index = static_cast<int64_t>(V) - AMinValue;
  AddElement(I, xtEnumeration,
             Index >= 0 && Index < static_cast<int64_t>(I.Enums.size()) ? I.Enums[static_cast<size_t>(Index)]
                                                                        : std::to_string(V));
  return 0;
}

// One element per line, all under the same tag; ReadStringList collects them back in order.
int32_t TXMLWriter::WriteStringList(const TIDInfo& I, const TStringList* V, bool D, bool) {
  if (D && V)
    for (const std::string& Line : V->Lines()) AddElement(I, xtString, Line);
  return 0;
}

int32_t TXMLWriter::WriteObject(const TIDInfo& I, TDataObject* V, bool D, bool C) {
  if (!V) return 0;
  const uint16_t ClassID = V->GetClassID();
  // The reader finds the class through typeid, so an object without a class ID above NoClassID
  // cannot be written.
  if (ClassID <= NoClassID) throw EDataReadWrite(Format(SXmlNoClassID, V->GetClassInfo().Name));
  // The reader refuses deeper trees: what it cannot read is not written.
  TDepthScope Depth(FDepth);
  // The depth is checked before the object writes anything. Values of the root object sit at depth
  // 0, each nested object adds one, and the first that would pass XmlMaxNesting throws.
  if (FDepth > XmlMaxNesting) throw EDataReadWrite(Format(SXmlWriteTooDeep, V->GetClassInfo().Name, XmlMaxNesting));
  // The false pass runs for every non-null object; the element and the true pass follow only when
  // D is set.
  V->WriteData(*this, false, C);
  if (D) {
    xmlNode* Element = NewElement(I);
    SetAttribute(Element, "type", V->GetClassInfo().Name);
    SetAttribute(Element, "typeid", std::to_string(ClassID));
    // Values written in the true pass go under Element, and TNodeScope restores the caller's node
    // afterwards.
    TNodeScope Node(FNode);
    FNode = Element;
    V->WriteData(*this, true, C);
  }
  return 0;
}

int32_t TXMLWriter::WriteList(const TIDInfo& I, TDataObject* V, bool D, bool C) {
  // An object that is not a TDataObjectList writes nothing. Null items are skipped, so reading
  // back can give fewer items than Count.
  auto* List = dynamic_cast<TDataObjectList*>(V);
  if (!List) return 0;
  for (int K = 0; K < List->Count(); ++K)
    if (TDataObject* Item = List->GetItem(K)) WriteObject(I, Item, D, C);
  return 0;
}

// ---- TXMLReader ----

const TFilerInfo& TXMLReader::ClassFilerInfo() { return TXMLWriter::ClassFilerInfo(); }

const TDataReaderClass& TXMLReader::Class() { return MakeXmlReaderClass<TXMLReader>(); }

// Parses the whole stream, so any XML error answers false. A match of the root name, prefix
// included, or of the root typeid is enough.
bool TXMLReader::CanHandleAs(TStream& AStream, const std::string& ARootSignature) {
  try {
    TDataSimpleSAXReader SAX;
    SAX.Parse(AStream);
    return SAX.RootElement() == ARootSignature || SAX.RootTypeId() == XmlRootTypeID;
  } catch (...) {
    return false;
  }
}

void TXMLReader::ReadRoot(TDataObject* ARoot, bool) {
  if (!ARoot) return;
  struct TReset {
    TXMLReader& R;
    ~TReset() {
      R.FNode = nullptr;
      R.FDoc.reset();
    }
  } Reset{*this};
  // The Reset guard above also releases the DOM when loading or reading throws.
  FDoc = LoadDOMDocument(Stream());
  const std::string& Signature = FilerInfo().RootSignature;
  xmlNode* Root = DocumentElement(FDoc.get());
  // The root must carry exactly the signature as its name and no namespace.
  if (!Root || !IsElementNamed(Root, Signature)) throw EDataReadWrite(Format(SXmlNoRootElement, Signature));
  FNode = Root;
  FDepth = 0;
  ARoot->ReadData(*this);
}

// With type validation off every element passes. When it is on, the typeid must be one of
// AAccepted, and a missing or unreadable typeid counts as 0.
bool TXMLReader::Accepts(const xmlNode* AElement, std::initializer_list<int32_t> AAccepted) const {
  if (!FTypeValidate) return true;
  const int64_t ID = TypeIdOf(AElement);
  for (int32_t A : AAccepted)
    if (ID == A) return true;
  return false;
}

// Only the first element with the tag is tried; if its type is rejected, a later one is not looked
// for.
xmlNode* TXMLReader::FindValue(const TIDInfo& AIDInfo, std::initializer_list<int32_t> AAccepted) const {
  xmlNode* Element = FirstChildElement(FNode, AIDInfo.TagName);
  return Element && Accepts(Element, AAccepted) ? Element : nullptr;
}

// A missing or rejected element answers false, but text that is no integer for T throws, e.g.
// "300" read into a byte.
template <typename T>
bool TXMLReader::ReadIntegral(const TIDInfo& AIDInfo, TXmlType AType, T& AItem) {
  xmlNode* Element = FindValue(AIDInfo, {XmlTypes[AType].ID});
  if (!Element) return false;
  std::string Text = NodeText(Element);
  if (!ParseInteger(Text, AItem)) throw EDataReadWrite(Format(SXmlBadInteger, Text, AIDInfo.TagName));
  return true;
}

bool TXMLReader::ReadString(const TIDInfo& I, TAnsiString& V) {
  xmlNode* Element = FindValue(I, {XmlTypes[xtString].ID});
  if (!Element) return false;
  V.Bytes = Utf8ToCp1251(NodeText(Element));
  return true;
}

bool TXMLReader::ReadUTF8String(const TIDInfo& I, std::string& V) {
  xmlNode* Element = FindValue(I, {XmlTypes[xtString].ID});
  if (!Element) return false;
  V = NodeText(Element);
  return true;
}

bool TXMLReader::ReadByte(const TIDInfo& I, uint8_t& V) { return ReadIntegral(I, xtByte, V); }
bool TXMLReader::ReadCardinal(const TIDInfo& I, uint32_t& V) { return ReadIntegral(I, xtCardinal, V); }
bool TXMLReader::ReadInteger(const TIDInfo& I, int32_t& V) { return ReadIntegral(I, xtInteger, V); }
bool TXMLReader::ReadInt64(const TIDInfo& I, int64_t& V) { return ReadIntegral(I, xtInt64, V); }
bool TXMLReader::ReadUInt64(const TIDInfo& I, uint64_t& V) { return ReadIntegral(I, xtUInt64, V); }

bool TXMLReader::ReadBoolean(const TIDInfo& I, bool& V) {
  xmlNode* Element = FindValue(I, {XmlTypes[xtBoolean].ID});
  if (!Element) return false;
  // Unlike the numeric reads, unrecognised text answers false instead of throwing.
  std::string Text = NodeText(Element);
  if (SameTextAscii(Text, "True")) V = true;
  else if (SameTextAscii(Text, "False")) V = false;
  else return false;
  return true;
}

bool TXMLReader::ReadDouble(const TIDInfo& I, double& V) {
  // Elements typed extended are accepted too, so a value written by WriteExtended reads back as a
  // double.
  xmlNode* Element = FindValue(I, {XmlTypes[xtDouble].ID, XmlTypes[xtExtended].ID});
  if (!Element) return false;
  std::string Text = NodeText(Element);
  if (!ParseDouble(Text, V)) throw EDataReadWrite(Format(SXmlBadFloat, Text, I.TagName));
  return true;
}

bool TXMLReader::ReadExtended(const TIDInfo& I, TExtended& V) {
  // Elements typed double are accepted as well, parsed at extended precision.
  xmlNode* Element = FindValue(I, {XmlTypes[xtDouble].ID, XmlTypes[xtExtended].ID});
  if (!Element) return false;
  std::string Text = NodeText(Element);
  if (!ParseExtended(Text, V)) throw EDataReadWrite(Format(SXmlBadFloat, Text, I.TagName));
  return true;
}

bool TXMLReader::ReadDateTime(const TIDInfo& I, double& V) {
  xmlNode* Element = FindValue(I, {XmlTypes[xtDateTime].ID});
  if (!Element) return false;
  std::string Text = NodeText(Element);
  if (!TryTextToDateTime(Text, V)) throw EDataReadWrite(Format(SXmlBadDateTime, Text, I.TagName));
  return true;
}

// ACount is the number of elements with the tag, capped at the int32_t maximum, and is set even
// for an empty span so the caller can size its array. With 5 elements and a span of 3, ACount is 5
// and V[0..2] are filled.
bool TXMLReader::ReadDoubleArray(const TIDInfo& I, std::span<double> V, int32_t& ACount) {
  std::vector<xmlNode*> Elements = ChildElements(FNode, I.TagName);
  if (Elements.empty()) return false;
  ACount = static_cast<int32_t>(std::min<size_t>(Elements.size(), std::numeric_limits<int32_t>::max()));
  const size_t N = std::min(V.size(), static_cast<size_t>(ACount));
  for (size_t K = 0; K < N; ++K) {
    // An element of another type is skipped, leaving V[K] as it was.
    if (!Accepts(Elements[K], {XmlTypes[xtDouble].ID, XmlTypes[xtExtended].ID})) continue;
    std::string Text = NodeText(Elements[K]);
    if (!ParseDouble(Text, V[K])) throw EDataReadWrite(Format(SXmlBadFloat, Text, I.TagName));
  }
  return true;
}

bool TXMLReader::ReadExtendedArray(const TIDInfo& I, std::span<TExtended> V, int32_t& ACount) {
  std::vector<xmlNode*> Elements = ChildElements(FNode, I.TagName);
  if (Elements.empty()) return false;
  ACount = static_cast<int32_t>(std::min<size_t>(Elements.size(), std::numeric_limits<int32_t>::max()));
  const size_t N = std::min(V.size(), static_cast<size_t>(ACount));
  for (size_t K = 0; K < N; ++K) {
    // Only extended-typed elements are accepted here, unlike ReadDoubleArray, which takes both
    // types.
    if (!Accepts(Elements[K], {XmlTypes[xtExtended].ID})) continue;
    std::string Text = NodeText(Elements[K]);
    if (!ParseExtended(Text, V[K])) throw EDataReadWrite(Format(SXmlBadFloat, Text, I.TagName));
  }
  return true;
}

// Names are searched first, but only the first min(range size, name count) of them; otherwise the
// text must be an integer. With min 0, max 2 and names {a,b,c,d}, "d" answers false and "5" gives
// 0, since any value outside the range becomes AMinValue.
bool TXMLReader::ReadEnumeration(const TIDInfo& I, int& V, int AMinValue, int AMaxValue) {
  xmlNode* Element = FindValue(I, {XmlTypes[xtEnumeration].ID});
  if (!Element) return false;
  const std::string Text = NodeText(Element);
  int Value = 0;
  bool Found = false;
  const int64_t Last = std::min<int64_t>(static_cast<int64_t>(AMaxValue) - AMinValue,
                                         static_cast<int64_t>(I.Enums.size()) - 1);
  for (int64_t K = 0; K <= Last && !Found; ++K)
    if (I.Enums[static_cast<size_t>(K)] == Text) Value = static_cast<int>(K + AMinValue), Found = true;
  if (!Found && !ParseInteger(Text, Value)) return false;
  V = Value < AMinValue || Value > AMaxValue ? AMinValue : Value;
  return true;
}

// The class comes from the element's typeid through TClassDictionary. With validation off and no
// known typeid, an existing item's own class is used. An existing item is filled only if the
// stored class inherits from the item's class. A new object needs a class inheriting from
// ADeclared (TDataObject if null) that can be created.
bool TXMLReader::ReadObjectElement(xmlNode* AElement, TDataObject* AItem, const TClassInfo* ADeclared,
                                   std::unique_ptr<TDataObject>* ACreated) {
  const int64_t ID = TypeIdOf(AElement);
  if (FTypeValidate && ID <= NoClassID) return false;
  // A typeid beyond the uint16_t range names no class.
  const TClassInfo* Class = ID > NoClassID && ID <= std::numeric_limits<uint16_t>::max()
                                ? TClassDictionary::Instance().GetClassReferenceByID(static_cast<uint16_t>(ID))
                                : nullptr;
  if (!Class && !FTypeValidate && AItem) Class = &AItem->GetClassInfo();
  if (!Class) return false;
  // Depth and node are both restored on every exit, so a failed nested read leaves the caller's
  // state intact.
  TDepthScope Depth(FDepth);
  if (FDepth > XmlMaxNesting) throw EDataReadWrite(Format(SXmlNestedTooDeep, XmlMaxNesting));
  TNodeScope Node(FNode);
  if (AItem) {
    if (!Class->InheritsFrom(AItem->GetClassInfo())) return false;
    FNode = AElement;
    AItem->ReadData(*this);
    return true;
  }
  const TClassInfo& Declared = ADeclared ? *ADeclared : TDataObject::ClassInfo();
  if (!Class->InheritsFrom(Declared) || !Class->CanCreate()) return false;
  // The unique_ptr frees the object if ReadData throws, and ACreated is set only after a complete
  // read.
  std::unique_ptr<TDataObject> Obj(Class->Create(nullptr));
  FNode = AElement;
  Obj->ReadData(*this);
  *ACreated = std::move(Obj);
  return true;
}

// Fills V in place; answers false for null V, a missing element or a class V does not accept.
bool TXMLReader::ReadObject(const TIDInfo& I, TDataObject* V) {
  if (!V) return false;
  xmlNode* Element = FirstChildElement(FNode, I.TagName);
  return Element && ReadObjectElement(Element, V, nullptr, nullptr);
}

// V is replaced only when an object was fully read; on failure it keeps its old value.
bool TXMLReader::ReadAndCreateObject(const TIDInfo& I, std::unique_ptr<TDataObject>& V) {
  xmlNode* Element = FirstChildElement(FNode, I.TagName);
  std::unique_ptr<TDataObject> Created;
  if (!Element || !ReadObjectElement(Element, nullptr, I.ObjectClass, &Created)) return false;
  V = std::move(Created);
  return true;
}

// V is cleared only once at least one element exists; elements of another type are skipped without
// error.
bool TXMLReader::ReadStringList(const TIDInfo& I, TStringList* V) {
  if (!V) return false;
  std::vector<xmlNode*> Elements = ChildElements(FNode, I.TagName);
  if (Elements.empty()) return false;
  V->Clear();
  for (xmlNode* Element : Elements)
    if (Accepts(Element, {XmlTypes[xtString].ID})) V->Add(NodeText(Element));
  return true;
}

// Items are appended to the list, which is not cleared first. The item class is the tag's
// ObjectClass, or the list's ItemClass when that is null.
bool TXMLReader::ReadList(const TIDInfo& I, TDataObject* V) {
  auto* List = dynamic_cast<TDataObjectList*>(V);
  if (!List) return false;
  std::vector<xmlNode*> Elements = ChildElements(FNode, I.TagName);
  if (Elements.empty()) return false;
  const TClassInfo* Declared = I.ObjectClass ? I.ObjectClass : &List->ItemClass();
  std::string Ignored;
  for (xmlNode* Element : Elements) {
    // Elements without any typeid attribute are skipped even with validation off. Those
    // ReadObjectElement refuses are dropped without error.
    if (!GetAttribute(Element, "typeid", Ignored)) continue;
    std::unique_ptr<TDataObject> Item;
    if (ReadObjectElement(Element, nullptr, Declared, &Item)) List->AddOwned(std::move(Item));
  }
  return true;
}

// ---- TDataSimpleSAXReader ----

struct TSAXHandlers {
  // Context handed to every SAX callback: it holds the results' owner, the parser to stop, and the
  // first failure with its position.
  TDataSimpleSAXReader* Reader = nullptr;
  xmlParserCtxtPtr Ctxt = nullptr;
  bool Failed = false;
  std::string Message;
  int Line = 0, Column = 0;

  static TSAXHandlers& Of(void* AContext) { return *static_cast<TSAXHandlers*>(AContext); }

  // Only the first message and position are kept, with trailing line breaks removed for SSAXError;
  // later failures only stop the parser again.
  void Fail(const char* AMessage, int ALine, int AColumn) {
    if (!Failed) {
      Failed = true;
      Message = AMessage ? AMessage : "";
      while (!Message.empty() && (Message.back() == '\n' || Message.back() == '\r')) Message.pop_back();
      Line = ALine;
      Column = AColumn;
    }
    if (Ctxt) xmlStopParser(Ctxt);
  }

  // Entities the document declares itself (kept by the parser in a document of its own) and the
  // predefined ones; nothing external is ever loaded for a reference.
  static xmlEntityPtr GetEntity(void* AContext, const xmlChar* AName) {
    // Predefined entities come first, so a document's own declaration of one of their names does
    // not replace it.
    if (xmlEntityPtr Predefined = xmlGetPredefinedEntity(AName)) return Predefined;
    xmlParserCtxtPtr Ctxt = Of(AContext).Ctxt;
    return Ctxt && Ctxt->myDoc ? xmlGetDocEntity(Ctxt->myDoc, AName) : nullptr;
  }

  // Clearing the root name lets StartElement record the first element only.
  static void StartDocument(void* AContext) { Of(AContext).Reader->FRootElement.clear(); }

  static void StartElement(void* AContext, const xmlChar* ALocalName, const xmlChar* APrefix, const xmlChar*, int,
                           const xmlChar**, int AAttributeCount, int, const xmlChar** AAttributes) {
    TDataSimpleSAXReader& R = *Of(AContext).Reader;
    // Once the root is recorded, every later element returns at once.
    if (!R.FRootElement.empty()) return;
    const char* Local = reinterpret_cast<const char*>(ALocalName);
    // A prefixed root is recorded as "prefix:local", which the comparison in CanHandleAs sees in
    // full.
    R.FRootElement = APrefix ? reinterpret_cast<const char*>(APrefix) + (":" + std::string(Local)) : Local;
    // Five pointers per attribute: local name, prefix, namespace, value start, value end.
    for (int K = 0; K < AAttributeCount; ++K) {
      const xmlChar** A = AAttributes + 5 * K;
      // Only an unprefixed typeid is used. Its value comes as a start and end pointer without a
      // terminating zero, hence a view by length.
      if (A[1] || xmlStrcmp(A[0], BAD_CAST "typeid") != 0) continue;
      std::string_view Value(reinterpret_cast<const char*>(A[3]), static_cast<size_t>(A[4] - A[3]));
      int32_t ID = 0;
      // An unreadable typeid gives NoClassID; a missing one leaves the 0 set by Parse.
      R.FRootTypeID = ParseInteger(Value, ID) ? ID : NoClassID;
      break;
    }
  }

  // Warnings count as failures too. The message is formatted into 512 bytes, and longer text is
  // cut off there.
  static void OnMessage(void* AContext, const char* AFormat, ...) {
    TSAXHandlers& H = Of(AContext);
    char Text[512];
    va_list Args;
    va_start(Args, AFormat);
    std::vsnprintf(Text, sizeof Text, AFormat, Args);
    va_end(Args);
    H.Fail(Text, H.Ctxt && H.Ctxt->input ? H.Ctxt->input->line : 0, H.Ctxt && H.Ctxt->input ? H.Ctxt->input->col : 0);
  }

  // In libxml2's xmlError, int2 holds the column.
  static void Structured(void* AContext, xmlErrorPtr AError) {
    Of(AContext).Fail(AError ? AError->message : nullptr, AError ? AError->line : 0, AError ? AError->int2 : 0);
  }
};

// Results are reset first, so a failed parse leaves no value from an earlier one. The stream is
// pushed in chunks, and parsing stops at the first failure, which is thrown as ESAXErrorException.
void TDataSimpleSAXReader::Parse(TStream& AStream) {
  FRootElement.clear();
  FRootTypeID = 0;
  InitXmlLibraries();
  xmlSAXHandler Sax{};
  Sax.initialized = XML_SAX2_MAGIC;
  Sax.startDocument = TSAXHandlers::StartDocument;
  Sax.startElementNs = TSAXHandlers::StartElement;
  Sax.getEntity = TSAXHandlers::GetEntity;
  Sax.warning = TSAXHandlers::OnMessage;
  Sax.error = TSAXHandlers::OnMessage;
  Sax.fatalError = TSAXHandlers::OnMessage;
  Sax.serror = TSAXHandlers::Structured;
  TSAXHandlers H;
  H.Reader = this;
  struct TCtxtFree {
    void operator()(xmlParserCtxt* A) const {
      // Entity declarations make the parser keep a document of its own even without a tree.
      xmlFreeDoc(A->myDoc);
      A->myDoc = nullptr;
      xmlFreeParserCtxt(A);
    }
  };
  // H is the context of every callback. The deleter frees the parser's own document before the
  // context.
  std::unique_ptr<xmlParserCtxt, TCtxtFree> Ctxt(xmlCreatePushParserCtxt(&Sax, &H, nullptr, 0, nullptr));
  if (!Ctxt) throw ESAXErrorException(SXmlOutOfMemory);
  H.Ctxt = Ctxt.get();
  // XML_PARSE_NONET keeps the parser off the network.
  xmlCtxtUseOptions(Ctxt.get(), XML_PARSE_NONET);
  char Buf[65536];
  for (;;) {
    const int64_t N = AStream.Read(Buf, sizeof Buf);
    if (N <= 0) break;
    xmlParseChunk(Ctxt.get(), Buf, static_cast<int>(N), 0);
    if (H.Failed) break;
  }
  // The final call with the terminate flag lets the parser report a document that never closes.
  if (!H.Failed) xmlParseChunk(Ctxt.get(), nullptr, 0, 1);
  // A parse with no reported error but not well-formed or without any element still fails, e.g. an
  // empty stream.
  if (!H.Failed && (!Ctxt->wellFormed || FRootElement.empty())) H.Fail(SXmlNotWellFormed, 0, 0);
  if (H.Failed) throw ESAXErrorException(Format(SSAXError, H.Line, H.Column, H.Message));
}

void TDataSimpleSAXReader::Parse(const std::string& AFileName) {
  // Opened read-only; an open failure propagates as TFileStream raises it.
  TFileStream File(AFileName, TFileStream::fmOpenRead);
  Parse(File);
}

}  // namespace vlx
