/*
 * Wraps libxml2 and libxslt: it parses XML from memory, streams or files into owned documents,
 * queries them with XPath, and writes them out either directly or through an XSLT transformation
 * into a TStream. Library errors never print. Parse errors go through a thread-local pointer to
 * the current parse's TParseError, and other messages go into a thread-local buffer that callers
 * empty before an operation and read afterwards for the exception text. Every entry point that
 * calls into the libraries runs InitXmlLibraries first, and that installs the message collectors
 * and the restricted document loader. The file ends with small helpers that read node text, names
 * and attributes and that check text is valid for XML.
 */
#include "UXmlUtils.h"

#include "UFormat.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxslt/documents.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>

namespace vlx {

// Copies every node: nodes with children are rebuilt through apply-templates, and leaves are
// copied whole. Output is indented UTF-8. CompileStyleSheet uses it when no style sheet is given.
const char* const XmlIdentityStyleSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "  <xsl:output method=\"xml\" version=\"1.0\" encoding=\"UTF-8\" indent=\"yes\"/>\n"
    "  <xsl:template match=\"/ | @* | node()\">\n"
    "    <xsl:choose>\n"
    "      <xsl:when test=\"node()\">\n"
    "        <xsl:copy><xsl:apply-templates select=\"@* | node()\"/></xsl:copy>\n"
    "      </xsl:when>\n"
    "      <xsl:otherwise><xsl:copy-of select=\".\"/></xsl:otherwise>\n"
    "    </xsl:choose>\n"
    "  </xsl:template>\n"
    "</xsl:stylesheet>\n";

// Deleters for the owning pointer types, so every document, sheet and context is freed on all
// paths, exceptions included.
void TXmlDocFree::operator()(xmlDoc* ADoc) const { xmlFreeDoc(ADoc); }
void TStyleSheetFree::operator()(xsltStylesheet* A) const { xsltFreeStylesheet(A); }
void TTransformCtxtFree::operator()(xsltTransformContext* A) const { xsltFreeTransformContext(A); }
void TSecurityPrefsFree::operator()(xsltSecurityPrefs* A) const { xsltFreeSecurityPrefs(A); }

namespace {

// No entity substitution, no DTD loading, no network; libxml2's own depth and size limits stay.
constexpr int ParseOptions = XML_PARSE_NONET;

struct TParserCtxtFree {
  void operator()(xmlParserCtxt* A) const { xmlFreeParserCtxt(A); }
};
struct TXPathContextFree {
  void operator()(xmlXPathContext* A) const { xmlXPathFreeContext(A); }
};
struct TXPathObjectFree {
  void operator()(xmlXPathObject* A) const { xmlXPathFreeObject(A); }
};

// Messages the libraries send to their generic error channels, collected for the exception that
// follows instead of being printed.
thread_local std::string GLibraryMessages;

// Each message is cut to 511 bytes. Appending stops once the buffer reaches 4096 bytes, though the
// last message appended may push it past that by up to 511.
void CollectMessage(void*, const char* AFormat, ...) {
  char Buf[512];
  va_list Args;
  va_start(Args, AFormat);
  std::vsnprintf(Buf, sizeof Buf, AFormat, Args);
  va_end(Args);
  if (GLibraryMessages.size() < 4096) GLibraryMessages += Buf;
}

// XPath errors are dropped, and Select detects failure by a null result instead.
void IgnoreStructured(void*, xmlErrorPtr) {}

// The buffer is emptied whenever it is read. Calling this just before an operation discards stale
// messages, so the call afterwards returns only that operation's text.
std::string TakeLibraryMessages() {
  std::string Out = std::move(GLibraryMessages);
  GLibraryMessages.clear();
  while (!Out.empty() && (Out.back() == '\n' || Out.back() == '\r')) Out.pop_back();
  return Out;
}

// Holds the library's own loader, saved in InitXmlLibraries before SafeLoader replaces it.
// SafeLoader forwards to it, so the order of those two steps matters.
xsltDocLoaderFunc GDefaultLoader = nullptr;

// Documents a style sheet loads (document(), xsl:include, xsl:import) are parsed as safely as any other.
xmlDocPtr SafeLoader(const xmlChar* AURI, xmlDictPtr ADict, int AOptions, void* ACtxt, xsltLoadType AType) {
  // Whatever options a style sheet requests, entity expansion, DTD loading and validation, and the
  // lifted size limits are cleared, and network access stays off.
  AOptions &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_HUGE);
  AOptions |= XML_PARSE_NONET;
  return GDefaultLoader(AURI, ADict, AOptions, ACtxt, AType);
}

}  // namespace

void InitXmlLibraries() {
  static std::once_flag Once;
  // The process-wide setup runs once, and the saved loader has to be stored before SafeLoader is
  // installed.
  std::call_once(Once, [] {
    xmlInitParser();
    xsltSetGenericErrorFunc(nullptr, CollectMessage);
    GDefaultLoader = xsltDocDefaultLoader;
    xsltSetLoaderFunc(SafeLoader);
  });
  // libxml2 keeps its generic channel per thread.
  thread_local bool ThreadReady = false;
  // Each thread installs the collector for its own libxml2 generic channel the first time it calls
  // this function.
  if (!ThreadReady) {
    xmlSetGenericErrorFunc(nullptr, CollectMessage);
    ThreadReady = true;
  }
}

namespace {

// The first error of one parse, as the report names its fields.
struct TParseError {
  // Once set, later errors are ignored, so the report always describes the first error.
  bool Present = false;
  int Code = 0;
  std::string Url, Reason, SrcText;
  int Line = 0, LinePos = 0;
  long FilePos = 0;
};

// Non-null only while TCurrentParseScope is active; OnParseError writes into the record it points
// to.
thread_local TParseError* GCurrentParse = nullptr;

std::string TrimmedMessage(const char* AMessage) {
  std::string S = AMessage ? AMessage : "";
  while (!S.empty() && (S.back() == '\n' || S.back() == '\r' || S.back() == ' ')) S.pop_back();
  return S;
}

void OnParseError(void*, xmlErrorPtr AError) {
  TParseError* E = GCurrentParse;
  // Warnings, callbacks arriving outside a scoped parse, and every error after the first are all
  // ignored.
  if (!E || !AError || E->Present || AError->level < XML_ERR_ERROR) return;
  E->Present = true;
  E->Code = AError->code;
  E->Url = AError->file ? AError->file : "";
  E->Reason = TrimmedMessage(AError->message);
  E->Line = AError->line;
  // int2 carries the column on the line.
  E->LinePos = AError->int2;
  auto* Ctxt = static_cast<xmlParserCtxtPtr>(AError->ctxt);
  if (Ctxt && Ctxt->input && Ctxt->input->base && Ctxt->input->cur) {
    const xmlChar* Base = Ctxt->input->base;
    const xmlChar* Cur = Ctxt->input->cur;
    const xmlChar* End = Ctxt->input->end ? Ctxt->input->end : Cur;
    // The file offset is the bytes already consumed plus the offset inside the current input
    // buffer.
    E->FilePos = static_cast<long>(Ctxt->input->consumed + static_cast<unsigned long>(Cur - Base));
    // The line the parser stood on, at most 200 bytes of it.
    const xmlChar* From = Cur;
    while (From > Base && From[-1] != '\n' && Cur - From < 100) --From;
    // The excerpt reaches back at most 100 bytes to the start of the line and at most 200 bytes in
    // total. For example, with the cursor 150 bytes into a 300-byte line, the excerpt runs from
    // Cur-100 to Cur+100.
    const xmlChar* To = Cur;
    while (To < End && *To != '\n' && *To != '\r' && To - From < 200) ++To;
    E->SrcText.assign(reinterpret_cast<const char*>(From), static_cast<size_t>(To - From));
  }
}

[[noreturn]] void RaiseParseError(const TParseError& AError) {
  // When the parser recorded no error, a generic not-well-formed message is raised instead of an
  // empty report.
  if (!AError.Present) throw EXmlUtilsError(SXmlNotWellFormed);
  throw EXmlUtilsError(Format(SXmlParseReport, AError.Code, AError.Url, AError.Reason, AError.SrcText,
                              AError.Line, AError.LinePos, static_cast<int64_t>(AError.FilePos)));
}

struct TCurrentParseScope {
  // The previous pointer is restored even when the parse throws, so a stale record is never
  // written after the function returns.
  explicit TCurrentParseScope(TParseError* AError) : Saved(GCurrentParse) { GCurrentParse = AError; }
  ~TCurrentParseScope() { GCurrentParse = Saved; }
  TParseError* Saved;
};

std::vector<char> ReadRest(TStream& AStream) {
  int64_t Rest = AStream.Remaining();
  // A position past the end makes Remaining negative, and that case reads nothing.
  if (Rest < 0) Rest = 0;
  std::vector<char> Bytes(static_cast<size_t>(Rest));
  if (Rest > 0) AStream.ReadBuffer(Bytes.data(), Rest);
  return Bytes;
}

// The identity sheet or a compiled copy of the given one (compiling takes the document over).
TXsltStyleSheet CompileStyleSheet(xmlDoc* AStyleSheet) {
  // A deep copy (flag 1) is taken because compiling consumes the document, and the caller's tree
  // must survive.
  TXmlDocument Source = AStyleSheet ? TXmlDocument(xmlCopyDoc(AStyleSheet, 1))
                                    : CreateDOMDocument(XmlIdentityStyleSheet);
  if (!Source) throw EXmlUtilsError(SXmlOutOfMemory);
  // Discards stale messages so that the failure text below belongs to this compile only.
  TakeLibraryMessages();
  TXsltStyleSheet Style(xsltParseStylesheetDoc(Source.get()));
  if (!Style) throw EXmlUtilsError(Format(SXmlBadStyleSheet, TakeLibraryMessages()));
  // Ownership is released only after compiling succeeds; on failure Source still frees the copy.
  Source.release();  // owned by the style sheet now
  return Style;
}

struct TWriteTarget {
  TStream* Stream;
  // Carries a stream exception out of the C callback, where it cannot propagate, to be rethrown
  // after the library returns.
  std::exception_ptr Error;
};

int WriteToStream(void* AContext, const char* ABuffer, int ALength) {
  auto* T = static_cast<TWriteTarget*>(AContext);
  try {
    T->Stream->WriteBuffer(ABuffer, ALength);
    return ALength;
  } catch (...) {
    T->Error = std::current_exception();
    // Returning -1 tells libxml2 the write failed, and the caller rethrows the stored exception.
    return -1;
  }
}

}  // namespace

std::string StripXmlDeclaration(std::string_view AText) {
  // Every byte up to and including space counts as blank. For example, "  <?xml
  // version=\"1.0\"?><a/>\n" becomes "<a/>". A declaration with no closing "?>" is kept as it is.
  auto Blank = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
  while (!AText.empty() && Blank(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && Blank(AText.back())) AText.remove_suffix(1);
  if (AText.starts_with("<?xml")) {
    size_t End = AText.find("?>");
    if (End != std::string_view::npos) AText.remove_prefix(End + 2);
  }
  return std::string(AText);
}

TXmlDocument LoadDOMDocument(const void* AData, size_t ASize, const std::string& AUrl) {
  InitXmlLibraries();
  TParseError Error;
  // xmlCtxtReadMemory takes an int length, so larger input is rejected as not well formed.
  if (ASize > static_cast<size_t>(INT_MAX)) RaiseParseError(Error);
  std::unique_ptr<xmlParserCtxt, TParserCtxtFree> Ctxt(xmlNewParserCtxt());
  if (!Ctxt || !Ctxt->sax) throw EXmlUtilsError(SXmlOutOfMemory);
  // Errors reach the structured channel of this context only: never the console.
  Ctxt->sax->serror = OnParseError;
  TXmlDocument Doc;
  {
    TCurrentParseScope Scope(&Error);
    Doc.reset(xmlCtxtReadMemory(Ctxt.get(), static_cast<const char*>(AData), static_cast<int>(ASize),
                                AUrl.empty() ? nullptr : AUrl.c_str(), nullptr, ParseOptions));
  }
  // A returned document still counts as a failure if an error was recorded or the context is not
  // well formed.
  if (!Doc || Error.Present || !Ctxt->wellFormed) RaiseParseError(Error);
  return Doc;
}

TXmlDocument CreateDOMDocument(std::string_view AText) {
  InitXmlLibraries();
  if (AText.empty()) {
    // Empty text gives an empty document with no root element instead of a parse error.
    TXmlDocument Doc(xmlNewDoc(BAD_CAST "1.0"));
    if (!Doc) throw EXmlUtilsError(SXmlOutOfMemory);
    return Doc;
  }
  std::string Text = StripXmlDeclaration(AText);
  return LoadDOMDocument(Text.data(), Text.size());
}

TXmlDocument LoadDOMDocument(TStream& AStream) {
  // An in-memory stream is parsed in place without copying. The position is clamped to the end and
  // afterwards set to the end, the same as the read path leaves it.
  if (const uint8_t* Direct = AStream.DirectBytes()) {
    int64_t From = AStream.Position();
    int64_t Size = AStream.Size();
    if (From > Size) From = Size;
    TXmlDocument Doc = LoadDOMDocument(Direct + From, static_cast<size_t>(Size - From));
    AStream.SetPosition(Size);
    return Doc;
  }
  std::vector<char> Bytes = ReadRest(AStream);
  return LoadDOMDocument(Bytes.data(), Bytes.size());
}

TXmlDocument LoadDOMDocument(const std::string& AFileName) {
  std::error_code Ec;
  // Checking first means that a missing path or a directory raises SXmlFileNotFound instead of an
  // open error.
  if (!std::filesystem::is_regular_file(AFileName, Ec)) throw EXmlUtilsError(Format(SXmlFileNotFound, AFileName));
  TFileStream File(AFileName, TFileStream::fmOpenRead);
  std::vector<char> Bytes = ReadRest(File);
  // The file name is passed as the URL, so parse reports name the file.
  return LoadDOMDocument(Bytes.data(), Bytes.size(), AFileName);
}

namespace {

std::unique_ptr<xmlXPathObject, TXPathObjectFree> Select(xmlNode* ANode, std::string_view AXPath) {
  InitXmlLibraries();
  std::unique_ptr<xmlXPathContext, TXPathContextFree> Ctxt(xmlXPathNewContext(ANode->doc));
  if (!Ctxt) throw EXmlUtilsError(SXmlOutOfMemory);
  // Relative paths are evaluated from ANode. An invalid expression raises with the path text.
  Ctxt->node = ANode;
  Ctxt->error = IgnoreStructured;
  std::string Path(AXPath);
  std::unique_ptr<xmlXPathObject, TXPathObjectFree> Result(xmlXPathEvalExpression(BAD_CAST Path.c_str(), Ctxt.get()));
  if (!Result) throw EXmlUtilsError(Format(SXmlBadXPath, Path));
  return Result;
}

}  // namespace

bool GetNode(xmlNode* ANode, std::string_view AXPath, xmlNode*& AResult) {
  AResult = nullptr;
  if (!ANode) return false;
  auto Result = Select(ANode, AXPath);
  // A result that is not a node set, such as a number or string, or an empty set counts as not
  // found.
  if (Result->type != XPATH_NODESET || !Result->nodesetval || Result->nodesetval->nodeNr < 1) return false;
  AResult = Result->nodesetval->nodeTab[0];
  return true;
}

bool GetNodeList(xmlNode* ANode, std::string_view AXPath, std::vector<xmlNode*>& AList) {
  AList.clear();
  if (!ANode) return false;
  auto Result = Select(ANode, AXPath);
  if (Result->type != XPATH_NODESET || !Result->nodesetval) return false;
  // The node pointers are copied out before Result is freed. They stay valid only as long as the
  // document does.
  AList.assign(Result->nodesetval->nodeTab, Result->nodesetval->nodeTab + Result->nodesetval->nodeNr);
  return !AList.empty();
}

void SaveDOMDocumentToStream(xmlDoc* ADoc, TStream& AStream, xmlDoc* AStyleSheet) {
  InitXmlLibraries();
  if (!AStyleSheet) {
    // The identity sheet's result is the document itself, indented, as UTF-8 with a declaration: that
    // text is written straight from the tree, rather than from a transformed copy of a tree that may
    // hold millions of nodes (a copy that made saving a large document many times slower).
    TWriteTarget Target{&AStream, nullptr};
    // XML_SAVE_FORMAT indents the output, so it matches what the identity sheet would produce.
    xmlSaveCtxtPtr Save = xmlSaveToIO(WriteToStream, nullptr, &Target, "UTF-8", XML_SAVE_FORMAT);
    if (!Save) throw EXmlUtilsError(SXmlOutOfMemory);
    const long Written = xmlSaveDoc(Save, ADoc);
    // The context is closed before checking, so buffered output is written out. A stored stream
    // exception takes priority over the generic write error.
    const int Closed = xmlSaveClose(Save);
    if (Target.Error) std::rethrow_exception(Target.Error);
    if (Written < 0 || Closed < 0) throw EStreamError(SStreamWriteError);
    return;
  }
  auto Style = CompileStyleSheet(AStyleSheet);
  TXsltTransformContext Ctxt(xsltNewTransformContext(Style.get(), ADoc));
  TXsltSecurityPrefs Security(xsltNewSecurityPrefs());
  if (!Ctxt || !Security) throw EXmlUtilsError(SXmlOutOfMemory);
  // Writing files, creating directories and network access in either direction are forbidden;
  // reading local files is not in the list.
  for (xsltSecurityOption Option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                    XSLT_SECPREF_WRITE_NETWORK})
    xsltSetSecurityPrefs(Security.get(), Option, xsltSecurityForbid);
  if (xsltSetCtxtSecurityPrefs(Security.get(), Ctxt.get()) != 0) throw EXmlUtilsError(SXmlOutOfMemory);
  xsltSetTransformErrorFunc(Ctxt.get(), nullptr, CollectMessage);
  TakeLibraryMessages();
  TXmlDocument Result(xsltApplyStylesheetUser(Style.get(), ADoc, nullptr, nullptr, nullptr, Ctxt.get()));
  // A result tree whose transform context ended in an error state still counts as a failure.
  if (!Result || Ctxt->state != XSLT_STATE_OK) throw EXmlUtilsError(Format(SXmlTransformFailed, TakeLibraryMessages()));

  SaveStyleSheetResult(Result.get(), Style.get(), AStream);
}

void SaveStyleSheetResult(xmlDoc* AResult, xsltStylesheet* AStyle, TStream& AStream) {
  // The buffer converts to the sheet's output encoding; the serialiser only declares it.
  xmlCharEncodingHandlerPtr Encoder = StyleSheetOutputEncoder(AStyle);
  TWriteTarget Target{&AStream, nullptr};
  xmlOutputBufferPtr Out = xmlOutputBufferCreateIO(WriteToStream, nullptr, &Target, Encoder);
  if (!Out) {
    // No buffer was created, so the encoder is closed here.
    if (Encoder) xmlCharEncCloseFunc(Encoder);
    throw EXmlUtilsError(SXmlOutOfMemory);
  }
  const int Written = xsltSaveResultTo(Out, AResult, AStyle);
  const int Closed = xmlOutputBufferClose(Out);
  if (Target.Error) std::rethrow_exception(Target.Error);
  if (Written < 0 || Closed < 0) throw EStreamError(SStreamWriteError);
}

xmlCharEncodingHandler* StyleSheetOutputEncoder(xsltStylesheet* AStyle) {
  const xmlChar* Encoding = nullptr;
  // The macro also searches imported sheets for the output encoding.
  XSLT_GET_IMPORT_PTR(Encoding, AStyle, encoding)
  if (!Encoding) return nullptr;
  xmlCharEncodingHandlerPtr Encoder = xmlFindCharEncodingHandler(reinterpret_cast<const char*>(Encoding));
  if (!Encoder)
    throw EXmlUtilsError(Format(SXmlTransformFailed, Format(SXmlUnknownEncoding, reinterpret_cast<const char*>(Encoding))));
  // UTF-8 needs no conversion, so the handler is closed and null is returned.
  if (Encoder->name && xmlStrcasecmp(BAD_CAST Encoder->name, BAD_CAST "UTF-8") == 0) {
    xmlCharEncCloseFunc(Encoder);
    return nullptr;
  }
  return Encoder;
}

void SaveDOMDocumentToFile(xmlDoc* ADoc, const std::string& AFileName, xmlDoc* AStyleSheet) {
  // Transformed in memory first: a failed transformation leaves no file behind.
  TMemoryStream Memory;
  SaveDOMDocumentToStream(ADoc, Memory, AStyleSheet);
  // The file is created, or truncated, only after the transformation succeeded, and Flush forces
  // it to disk.
  TFileStream File(AFileName, TFileStream::fmCreate);
  File.WriteBuffer(Memory.Memory(), Memory.Size());
  File.Flush();
}

std::string NodeText(const xmlNode* ANode) {
  std::string Out;
  if (!ANode) return Out;
  // Only direct text and CDATA children are joined. For example, <a>x<b>y</b>z</a> gives "xz".
  for (const xmlNode* C = ANode->children; C; C = C->next)
    if ((C->type == XML_TEXT_NODE || C->type == XML_CDATA_SECTION_NODE) && C->content)
      Out += reinterpret_cast<const char*>(C->content);
  return Out;
}

std::string NodeName(const xmlNode* ANode) {
  if (!ANode || !ANode->name) return {};
  std::string Name = reinterpret_cast<const char*>(ANode->name);
  // A prefixed name comes out as prefix:name.
  if (ANode->ns && ANode->ns->prefix) return reinterpret_cast<const char*>(ANode->ns->prefix) + (":" + Name);
  return Name;
}

bool GetAttribute(const xmlNode* ANode, const char* AName, std::string& AValue) {
  if (!ANode || ANode->type != XML_ELEMENT_NODE) return false;
  for (const xmlAttr* A = ANode->properties; A; A = A->next) {
    // Only attributes without a namespace match. The value joins the attribute's text children,
    // and an empty attribute still returns true with an empty value.
    if (A->ns || !A->name || xmlStrcmp(A->name, BAD_CAST AName) != 0) continue;
    AValue.clear();
    for (const xmlNode* C = A->children; C; C = C->next)
      if (C->type == XML_TEXT_NODE && C->content) AValue += reinterpret_cast<const char*>(C->content);
    return true;
  }
  return false;
}

bool IsXmlText(std::string_view AText) {
  const auto* P = reinterpret_cast<const unsigned char*>(AText.data());
  const auto* End = P + AText.size();
  while (P < End) {
    unsigned char B = *P;
    if (B < 0x80) {
      // Control characters other than tab, LF and CR are not allowed in XML text.
      if (B < 0x20 && B != '\t' && B != '\n' && B != '\r') return false;
      ++P;
      continue;
    }
    int Len;
    uint32_t Code, Min;
    if ((B & 0xE0) == 0xC0) Len = 2, Code = B & 0x1F, Min = 0x80;
    else if ((B & 0xF0) == 0xE0) Len = 3, Code = B & 0x0F, Min = 0x800;
    else if ((B & 0xF8) == 0xF0) Len = 4, Code = B & 0x07, Min = 0x10000;
    else return false;
    if (End - P < Len) return false;
    for (int K = 1; K < Len; ++K) {
      if ((P[K] & 0xC0) != 0x80) return false;
      Code = (Code << 6) | (P[K] & 0x3F);
    }
    // Overlong forms, surrogates, code points above 10FFFF, and FFFE or FFFF are rejected. For
    // example, C0 80 decodes to 0, which is below Min 0x80, so it fails.
    if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF) || Code == 0xFFFE || Code == 0xFFFF)
      return false;
    P += Len;
  }
  return true;
}

}  // namespace vlx
