#include "UXslTransform.h"

#include "UFormat.h"

#include <libexslt/exslt.h>
#include <libxml/xmlerror.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxml/encoding.h>
#include <libxslt/functions.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

namespace vlx {

namespace {


constexpr size_t MaxMessages = 8192;

void AppendMessage(std::string& AOut, const std::string& AText) {
  if (AOut.size() < MaxMessages) AOut += AText.substr(0, MaxMessages - AOut.size());
}

void CollectInto(void* AContext, const char* AFormat, ...) {
  if (!AContext) return;
  char Buf[1024];
  va_list Args;
  va_start(Args, AFormat);
  std::vsnprintf(Buf, sizeof Buf, AFormat, Args);
  va_end(Args);
  AppendMessage(*static_cast<std::string*>(AContext), Buf);
}

// The messages of the transformation under way on this thread: the libraries' generic channels
// point here for its duration and get their previous handlers back afterwards.
thread_local std::string* GMessages = nullptr;

class TMessageScope {
public:
  TMessageScope()
      : FSavedMessages(GMessages),
        FSavedXslt(xsltGenericError),
        FSavedXsltContext(xsltGenericErrorContext),
        FSavedXml(xmlGenericError),
        FSavedXmlContext(xmlGenericErrorContext) {
    GMessages = &FText;
    xsltSetGenericErrorFunc(&FText, CollectInto);
    xmlSetGenericErrorFunc(&FText, CollectInto);
  }
  ~TMessageScope() {
    xmlSetGenericErrorFunc(FSavedXmlContext, FSavedXml);
    xsltSetGenericErrorFunc(FSavedXsltContext, FSavedXslt);
    GMessages = FSavedMessages;
  }
  TMessageScope(const TMessageScope&) = delete;
  TMessageScope& operator=(const TMessageScope&) = delete;

  std::string* Target() { return &FText; }
  // The collected text without trailing line breaks.
  std::string Text() const {
    std::string Out = FText;
    while (!Out.empty() && (Out.back() == '\n' || Out.back() == '\r' || Out.back() == ' ')) Out.pop_back();
    return Out;
  }

private:
  std::string FText;
  std::string* FSavedMessages;
  xmlGenericErrorFunc FSavedXslt;
  void* FSavedXsltContext;
  xmlGenericErrorFunc FSavedXml;
  void* FSavedXmlContext;
};

// A refused operation names what was refused and stops the transformation: libxslt itself only
// reports it and carries on (document() would answer an empty node set).
int Deny(xsltTransformContextPtr ACtxt, const char* AFormat, const char* AValue) {
  if (GMessages) AppendMessage(*GMessages, Format(AFormat, AValue ? AValue : "") + "\n");
  if (ACtxt) ACtxt->state = XSLT_STATE_STOPPED;
  return 0;
}
int DenyWriteFile(xsltSecurityPrefsPtr, xsltTransformContextPtr C, const char* V) {
  return Deny(C, SXslWriteFileDenied, V);
}
int DenyCreateDirectory(xsltSecurityPrefsPtr, xsltTransformContextPtr C, const char* V) {
  return Deny(C, SXslCreateDirectoryDenied, V);
}
int DenyReadNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr C, const char* V) {
  return Deny(C, SXslReadNetworkDenied, V);
}
int DenyWriteNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr C, const char* V) {
  return Deny(C, SXslWriteNetworkDenied, V);
}

void InitExtensions() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    exsltRegisterAll();
    // Sheets written for another processor call its node-set under its own namespace.
    xsltRegisterExtModuleFunction(BAD_CAST "node-set", BAD_CAST MsxslNamespace, xsltFunctionNodeSet);
  });
}

}  // namespace

void TransformWithStyleSheetFile(const std::string& AFileName, xmlDoc* ADoc, TStream& AOut) {
  InitXmlLibraries();
  InitExtensions();
  // The document's URL is the file's path: includes, imports and document() resolve beside it.
  TXmlDocument Source = LoadDOMDocument(AFileName);
  TMessageScope Messages;
  TXsltStyleSheet Style(xsltParseStylesheetDoc(Source.get()));
  if (!Style || Style->errors != 0) {
    if (Style) Source.release();  // freed with the style sheet
    throw EXmlUtilsError(Format(SXmlBadStyleSheet, Messages.Text()));
  }
  Source.release();

  TXsltTransformContext Ctxt(xsltNewTransformContext(Style.get(), ADoc));
  TXsltSecurityPrefs Security(xsltNewSecurityPrefs());
  if (!Ctxt || !Security) throw EXmlUtilsError(SXmlOutOfMemory);
  xsltSetSecurityPrefs(Security.get(), XSLT_SECPREF_WRITE_FILE, DenyWriteFile);
  xsltSetSecurityPrefs(Security.get(), XSLT_SECPREF_CREATE_DIRECTORY, DenyCreateDirectory);
  xsltSetSecurityPrefs(Security.get(), XSLT_SECPREF_READ_NETWORK, DenyReadNetwork);
  xsltSetSecurityPrefs(Security.get(), XSLT_SECPREF_WRITE_NETWORK, DenyWriteNetwork);
  if (xsltSetCtxtSecurityPrefs(Security.get(), Ctxt.get()) != 0) throw EXmlUtilsError(SXmlOutOfMemory);
  xsltSetTransformErrorFunc(Ctxt.get(), Messages.Target(), CollectInto);

  TXmlDocument Result(xsltApplyStylesheetUser(Style.get(), ADoc, nullptr, nullptr, nullptr, Ctxt.get()));
  if (!Result || Ctxt->state != XSLT_STATE_OK) throw EXmlUtilsError(Format(SXmlTransformFailed, Messages.Text()));

  SaveStyleSheetResult(Result.get(), Style.get(), AOut);
}

}  // namespace vlx
