// The export writer: the document as the XML writer writes it, less every object the user did not
// select (with everything below it), passed through an export filter's style sheets when one is set.
#pragma once

#include "UXMLFiler.h"

namespace vlx {

class TExportWriter : public TXMLWriter {
public:
  explicit TExportWriter(TStream* AStream) : TXMLWriter(AStream) {}

  // Not owned; anything that is not a TDataExportFilter counts as none (plain indented XML).
  TDataObject* ExportFilter() const { return FExportFilter; }
  void SetExportFilter(TDataObject* AValue) { FExportFilter = AValue; }

  // Writes at the stream's position only once everything succeeded; returns the bytes appended.
  int32_t WriteRoot(TDataObject* ARoot) override;
  // The tree a filter's first sheet is applied to: ARoot's export under the root element.
  TXmlDocument BuildTree(TDataObject* ARoot);
  // Nothing for an object whose Exported is etNone; list items come here one by one.
  int32_t WriteObject(const TIDInfo& AIDInfo, TDataObject* AItem, bool ADoWrite, bool ACountSize) override;

private:
  TDataObject* FExportFilter = nullptr;
};

}  // namespace vlx
