// XML documents on libxml2 and libxslt: creating, loading with parse-error reports, XPath selection,
// and saving through an XSLT style sheet (an identity sheet unless another is given).
// Parsing never substitutes entities, loads a DTD or touches the network; transformations may not
// write files, create folders or use the network. Nothing is printed: errors become exceptions.
#pragma once

#include "UErrors.h"
#include "UStreams.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

// libxslt's compiled style sheet, transformation context and security preferences.
struct _xsltStylesheet;
struct _xsltTransformContext;
struct _xsltSecurityPrefs;

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vlx {

class EXmlUtilsError : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SXmlNotWellFormed = "XML document is not well formed";
inline constexpr const char* SXmlParseReport =
    "errorCode: %d\r\nurl: %s\r\nreason: %s\r\nsrcText: %s\r\nline: %d\r\nlinepos: %d\r\nfilepos: %d\r\n";
inline constexpr const char* SXmlFileNotFound = "File %s not found";
inline constexpr const char* SXmlBadXPath = "Invalid XPath expression \"%s\"";
inline constexpr const char* SXmlBadStyleSheet = "Invalid XSLT style sheet: %s";
inline constexpr const char* SXmlTransformFailed = "XSLT transformation failed: %s";
inline constexpr const char* SXmlOutOfMemory = "Out of memory in the XML library";

// The built-in style sheet documents are saved through: XSLT 1.0, UTF-8 with a declaration,
// indented; a node with children is copied shallowly and the sheet applied to its attributes and
// children, any other node is copied whole.
extern const char* const XmlIdentityStyleSheet;

// Prepares libxml2 and libxslt for the calling thread (every operation here does it first): the
// libraries' messages are collected for the exceptions, never printed.
void InitXmlLibraries();

// Owners of libxml2 objects.
struct TXmlDocFree {
  void operator()(xmlDoc* ADoc) const;
};
using TXmlDocument = std::unique_ptr<xmlDoc, TXmlDocFree>;
// Owners of libxslt objects.
struct TStyleSheetFree {
  void operator()(::_xsltStylesheet* A) const;
};
using TXsltStyleSheet = std::unique_ptr<::_xsltStylesheet, TStyleSheetFree>;
struct TTransformCtxtFree {
  void operator()(::_xsltTransformContext* A) const;
};
using TXsltTransformContext = std::unique_ptr<::_xsltTransformContext, TTransformCtxtFree>;
struct TSecurityPrefsFree {
  void operator()(::_xsltSecurityPrefs* A) const;
};
using TXsltSecurityPrefs = std::unique_ptr<::_xsltSecurityPrefs, TSecurityPrefsFree>;

// The root element of a document, or null.
inline xmlNode* DocumentElement(xmlDoc* ADoc) { return ADoc ? xmlDocGetRootElement(ADoc) : nullptr; }

// Trims blanks (bytes up to the space) from both ends; when the rest starts with "<?xml", drops
// everything up to and including the first "?>", so that text already in memory is never read
// against an encoding declaration that no longer describes it.
std::string StripXmlDeclaration(std::string_view AText);

// An empty document, or one parsed from AText (after StripXmlDeclaration) when AText is not empty.
TXmlDocument CreateDOMDocument(std::string_view AText = {});
// Parses ASize bytes; AUrl names the source in error reports.
TXmlDocument LoadDOMDocument(const void* AData, size_t ASize, const std::string& AUrl = {});
// Parses the stream from its position to its end.
TXmlDocument LoadDOMDocument(TStream& AStream);
// "File %s not found" when the file does not exist; otherwise parses it.
TXmlDocument LoadDOMDocument(const std::string& AFileName);

// The first node AXPath selects relative to ANode; false and null when none or when ANode is null.
bool GetNode(xmlNode* ANode, std::string_view AXPath, xmlNode*& AResult);
// Every node selected, in document order; true only when there is at least one.
bool GetNodeList(xmlNode* ANode, std::string_view AXPath, std::vector<xmlNode*>& AList);

// Writes the result of transforming ADoc with AStyleSheet (a style-sheet document; null means the
// built-in identity sheet) to the stream from its position.
void SaveDOMDocumentToStream(xmlDoc* ADoc, TStream& AStream, xmlDoc* AStyleSheet = nullptr);
// The same into a new file.
void SaveDOMDocumentToFile(xmlDoc* ADoc, const std::string& AFileName, xmlDoc* AStyleSheet = nullptr);

inline constexpr const char* SXmlUnknownEncoding = "the output encoding %s is not supported";
// The converter from UTF-8 to a compiled style sheet's declared output encoding, for the output
// buffer (the serialiser only declares the encoding); null for UTF-8 or none declared. Raises
// EXmlUtilsError naming an encoding the library does not know. The caller hands it to the buffer.
xmlCharEncodingHandler* StyleSheetOutputEncoder(::_xsltStylesheet* AStyle);

// Writes a transformation's result to AStream as the compiled sheet's output settings say, in its
// output encoding. Raises what the stream raised, or EStreamError when the library failed to write.
void SaveStyleSheetResult(xmlDoc* AResult, ::_xsltStylesheet* AStyle, TStream& AStream);

// The concatenated text and CDATA children of a node (entity references contribute nothing).
std::string NodeText(const xmlNode* ANode);
// The qualified name of a node ("prefix:name" or "name").
std::string NodeName(const xmlNode* ANode);
// Whether ANode has an attribute AName (no namespace); its value in AValue.
bool GetAttribute(const xmlNode* ANode, const char* AName, std::string& AValue);

// Whether AText is valid UTF-8 made only of characters XML 1.0 allows (no control characters
// other than tab, line feed and carriage return, no U+FFFE/U+FFFF).
bool IsXmlText(std::string_view AText);

}  // namespace vlx
