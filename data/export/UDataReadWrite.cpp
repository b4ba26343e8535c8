/*
 * Writes the export as the XML writer would, skipping unselected objects. When a TDataExportFilter
 * is set, it builds the tree in memory and passes it through the filter's sheets.
 */
#include "UDataReadWrite.h"

#include "UDataExportFilter.h"
#include "UDataObject.h"
#include "UFormat.h"

namespace vlx {

int32_t TExportWriter::WriteObject(const TIDInfo& AIDInfo, TDataObject* AItem, bool ADoWrite, bool ACountSize) {
  // Returns 0 in the sizing pass and in the writing pass alike, so an unselected object adds
  // nothing to either.
  if (!AItem || AItem->Exported() == etNone) return 0;
  return TXMLWriter::WriteObject(AIDInfo, AItem, ADoWrite, ACountSize);
}

int32_t TExportWriter::WriteRoot(TDataObject* ARoot) {
  auto* Filter = dynamic_cast<TDataExportFilter*>(FExportFilter);
  // Without a filter the export is the XML writer's document, indented UTF-8, with its size check.
  if (!Filter) return TXMLWriter::WriteRoot(ARoot);
  if (!ARoot) return 0;
  TStream& S = Stream();
  const int64_t P = S.Position();
  TXmlDocument Doc = BuildTree(ARoot);
  Filter->TransformToStream(&S, Doc);
  // Counts from the starting position to the stream's end after the transform.
  return static_cast<int32_t>(S.Size() - P);
}

TXmlDocument TExportWriter::BuildTree(TDataObject* ARoot) {
  FDoc = CreateDOMDocument();
  FNode = nullptr;
  FDepth = 0;
  // Clears FNode and FDoc on every exit. On success FDoc has already been moved out; on a throw
  // the half-built tree is freed.
  struct TReset {
    TExportWriter& W;
    ~TReset() {
      W.FNode = nullptr;
      W.FDoc.reset();
    }
  } Reset{*this};

  // This sizing pass runs before the root element exists; the second pass writes the nodes under
  // Root.
  ARoot->WriteData(*this, false, true);
  const std::string& Signature = FilerInfo().RootSignature;
  // The signature must be an XML name without a colon.
  if (xmlValidateNCName(BAD_CAST Signature.c_str(), 0) != 0)
    throw EDataReadWrite(Format(SXmlNotAName, "(root)", Signature));
  xmlNode* Root = xmlNewDocNode(FDoc.get(), nullptr, BAD_CAST Signature.c_str(), nullptr);
  if (!Root) throw EXmlUtilsError(SXmlOutOfMemory);
  xmlDocSetRootElement(FDoc.get(), Root);
  if (!xmlNewProp(Root, BAD_CAST "type", BAD_CAST XmlRootTypeName) ||
      !xmlNewProp(Root, BAD_CAST "typeid", BAD_CAST std::to_string(XmlRootTypeID).c_str()))
    throw EXmlUtilsError(SXmlOutOfMemory);
  FNode = Root;
  ARoot->WriteData(*this, true, false);
  return std::move(FDoc);
}

}  // namespace vlx
