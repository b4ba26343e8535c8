/*
 * Reads, writes and converts workspace XML. Each window is an element under the root that holds up
 * to six items. ReadWorkspaceItems parses their texts strictly and throws EWorkspace on any text
 * it cannot convert, while WriteWorkspaceItems always appends all six. Positions are stored in
 * ten-thousandths of the workspace extent, and WorkspaceToPixels and PixelsToWorkspace carry
 * values between pixels and file units. The built-in arrangement is parsed from the embedded text
 * whenever a default workspace is needed.
 */
#include "UWorkspace.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace vlx {

namespace {

const char* const DefaultWorkspace = R"(<?xml version="1.0" encoding="UTF-8"?>
<velorix-workspace>
  <CurveTreeForm>
    <MDIChildVisible type="boolean" typeid="1">True</MDIChildVisible>
    <Top type="longint" typeid="4">0</Top>
    <Left type="longint" typeid="4">6943</Left>
    <Width type="longint" typeid="4">3017</Width>
    <Height type="longint" typeid="4">3773</Height>
    <WindowState type="longint" typeid="4">0</WindowState>
  </CurveTreeForm>
  <TablesForm>
    <MDIChildVisible type="boolean" typeid="1">True</MDIChildVisible>
    <Top type="longint" typeid="4">3759</Top>
    <Left type="longint" typeid="4">6943</Left>
    <Width type="longint" typeid="4">3017</Width>
    <Height type="longint" typeid="4">6240</Height>
    <WindowState type="longint" typeid="4">0</WindowState>
  </TablesForm>
  <CharterForm>
    <MDIChildVisible type="boolean" typeid="1">True</MDIChildVisible>
    <Top type="longint" typeid="4">0</Top>
    <Left type="longint" typeid="4">2714</Left>
    <Width type="longint" typeid="4">4218</Width>
    <Height type="longint" typeid="4">10000</Height>
    <WindowState type="longint" typeid="4">0</WindowState>
  </CharterForm>
  <AlgorithmInspectorForm>
    <MDIChildVisible type="boolean" typeid="1">True</MDIChildVisible>
    <Top type="longint" typeid="4">0</Top>
    <Left type="longint" typeid="4">0</Left>
    <Width type="longint" typeid="4">2734</Width>
    <Height type="longint" typeid="4">10000</Height>
    <WindowState type="longint" typeid="4">0</WindowState>
  </AlgorithmInspectorForm>
</velorix-workspace>
)";

// Case folding covers ASCII letters only, so "TRUE" and "true" match "True"; other bytes compare
// as they are.
bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
    if (Lower(A[I]) != Lower(B[I])) return false;
  }
  return true;
}

bool ParseBoolean(const std::string& AText) {
  if (SameText(AText, "True")) return true;
  if (SameText(AText, "False")) return false;
  // Anything else, including an empty text or "yes", is an error rather than false.
  throw EWorkspace(SWorkspaceUnableToConvert);
}

int64_t ParseInt64(const std::string& AText) {
  int64_t Value = 0;
  const char* First = AText.data();
  const char* Last = First + AText.size();
  // from_chars rejects a leading '+', so one is skipped here; a minus sign is left for from_chars.
  if (First != Last && *First == '+') ++First;
  const auto [End, Error] = std::from_chars(First, Last, Value);
  // Fails on a value outside int64, on trailing text such as "12px", on surrounding spaces
  // (from_chars skips none), and on an empty or "+"-only text.
  if (Error != std::errc() || End != Last || First == Last) throw EWorkspace(SWorkspaceUnableToConvert);
  return Value;
}

void AddItem(xmlNode* ANode, const char* AName, const char* AType, const char* ATypeID, const std::string& AText) {
  xmlNode* Item = xmlNewChild(ANode, nullptr, BAD_CAST AName, nullptr);
  xmlNewProp(Item, BAD_CAST "type", BAD_CAST AType);
  xmlNewProp(Item, BAD_CAST "typeid", BAD_CAST ATypeID);
  xmlNodeAddContentLen(Item, BAD_CAST AText.data(), int(AText.size()));
}

void AddInt64(xmlNode* ANode, const char* AName, int64_t AValue) {
  AddItem(ANode, AName, "int64", "8", std::to_string(AValue));
}

}  // namespace

TWorkspaceItems ReadWorkspaceItems(const xmlNode* ANode) {
  TWorkspaceItems Items;
  if (!ANode) return Items;
  // Elements with other names are ignored, and an item that appears twice keeps its last value.
  for (const xmlNode* C = ANode->children; C; C = C->next) {
    if (C->type != XML_ELEMENT_NODE) continue;
    const std::string Name = NodeName(C);
    if (Name == "MDIChildVisible") Items.MDIChildVisible = ParseBoolean(NodeText(C));
    else if (Name == "Top") Items.Top = ParseInt64(NodeText(C));
    else if (Name == "Left") Items.Left = ParseInt64(NodeText(C));
    else if (Name == "Width") Items.Width = ParseInt64(NodeText(C));
    else if (Name == "Height") Items.Height = ParseInt64(NodeText(C));
    else if (Name == "WindowState") Items.WindowState = ParseInt64(NodeText(C));
  }
  return Items;
}

void WriteWorkspaceItems(xmlNode* ANode, bool AVisible, int64_t ATop, int64_t ALeft, int64_t AWidth, int64_t AHeight,
                         int64_t AWindowState) {
  AddItem(ANode, "MDIChildVisible", "boolean", "1", AVisible ? "True" : "False");
  AddInt64(ANode, "Top", ATop);
  AddInt64(ANode, "Left", ALeft);
  AddInt64(ANode, "Width", AWidth);
  AddInt64(ANode, "Height", AHeight);
  AddInt64(ANode, "WindowState", AWindowState);
}

int WorkspaceToPixels(int64_t AValue, int AExtent) {
  // Values from a file may be anything: the result is kept within int.
  const long double Pixels = std::round(static_cast<long double>(AValue) * AExtent / 10000.0L);
  if (Pixels > 1e9L) return 1000000000;
  if (Pixels < -1e9L) return -1000000000;
  return static_cast<int>(Pixels);
}

int64_t PixelsToWorkspace(int APixels, int AExtent) {
  // A zero or negative extent, such as an area not laid out yet, stores 0 instead of dividing by
  // it.
  if (AExtent <= 0) return 0;
  // 300 px of 1200 gives 0.25 × 10000 = 2500.
  return std::llround(static_cast<double>(APixels) / AExtent * 10000.0);
}

const char* DefaultWorkspaceText() { return DefaultWorkspace; }

// A new document is parsed on every call, so each caller gets a document of its own.
TXmlDocument LoadDefaultWorkspace() { return CreateDOMDocument(DefaultWorkspace); }

TXmlDocument NewWorkspace() {
  TXmlDocument Doc = CreateDOMDocument();
  xmlNode* Root = xmlNewDocNode(Doc.get(), nullptr, BAD_CAST SWorkspaceRoot, nullptr);
  xmlDocSetRootElement(Doc.get(), Root);
  return Doc;
}

xmlNode* WorkspaceWindowNode(xmlDoc* AWorkspace, const std::string& AComponentName) {
  xmlNode* Root = DocumentElement(AWorkspace);
  // A document with any other root offers no window elements.
  if (!Root || NodeName(Root) != SWorkspaceRoot) return nullptr;
  for (xmlNode* C = Root->children; C; C = C->next)
    if (C->type == XML_ELEMENT_NODE && NodeName(C) == AComponentName) return C;
  return nullptr;
}

}  // namespace vlx
