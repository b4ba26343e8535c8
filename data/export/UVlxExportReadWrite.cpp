/*
 * Reads filter definitions with a reader that locates elements by tag alone, and writes exports
 * under the document writer's root name. ExportToFile joins the export writer to an atomic file.
 */
#include "UVlxExportReadWrite.h"

#include "UAtomicFile.h"
#include "UDataObject.h"
#include "UFormat.h"
#include "UVlxReadWrite.h"

namespace vlx {

const TFilerInfo& TVxfXMLReader::ClassFilerInfo() {
  static const TFilerInfo Info{SVxfRootName, SVxfDescription, SVxfExtension, TFileFormatType::fftXML};
  return Info;
}

bool TVxfXMLReader::ReadObject(const TIDInfo& AIDInfo, TDataObject* AItem) {
  // Takes the first child element without a namespace whose name is the tag; if there is none, the
  // property counts as absent.
  if (!AItem || !FNode) return false;
  xmlNode* Element = FNode->children;
  for (; Element; Element = Element->next)
    if (Element->type == XML_ELEMENT_NODE && !Element->ns && Element->name &&
        AIDInfo.TagName == reinterpret_cast<const char*>(Element->name))
      break;
  if (!Element) return false;
  if (FDepth + 1 > XmlMaxNesting) throw EDataReadWrite(Format(SXmlNestedTooDeep, XmlMaxNesting));
  // Restores the parent node and depth on every exit, including exceptions from ReadData, so later
  // lookups search the parent again.
  struct TRestore {
    TVxfXMLReader& R;
    xmlNode* Node;
    ~TRestore() {
      R.FNode = Node;
      --R.FDepth;
    }
  } Restore{*this, FNode};
  ++FDepth;
  FNode = Element;
  AItem->ReadData(*this);
  return true;
}

const TFilerInfo& TVlxExportWriter::ClassFilerInfo() { return TVlxXMLWriter::ClassFilerInfo(); }

int64_t ExportToFile(TDataObject* ARoot, TDataObject* AFilter, const std::string& AFileName) {
  TAtomicFileWriter File(AFileName);
  TVlxExportWriter Writer(&File.Stream());
  Writer.SetExportFilter(AFilter);
  const int64_t Size = Writer.WriteRoot(ARoot);
  // Commit is reached only after WriteRoot returned; an exception skips it.
  File.Commit();
  return Size;
}

}  // namespace vlx
